/*
 * Supplies the empty default for message receivers; it leaves the stream untouched.
 */
#include "document/UniqueSnowflake.h"

void ui_msg_target::ReceiveMessage(int /*id*/, my_input_stream& /*stream*/) {}
