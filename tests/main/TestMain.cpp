// The main of every test executable: the process-wide start-up first, as
// every entry point of the system does.
#include <gtest/gtest.h>

#include "shell/Startup.h"

int main(int argc, char** argv)
{
    StartUpGlobals();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
