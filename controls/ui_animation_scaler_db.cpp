/*
 * Maps a dB level to a meter position over three straight pieces. An update of the level control
 * runs PositionOf, which picks the piece, limits the result and hands it on for the output
 * variable.
 */
#include "controls/ui_animation_scaler_db.h"

#include <new>

#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(ui_animation_scaler_db, CUG, 1)

namespace {

// The pieces' constants are single-precision values; the sums are formed
// wider so that the pieces meet where the scale says.
constexpr long double kUpperFrom = -3.0L;
constexpr long double kMiddleFrom = -8.75L;
constexpr long double kUpperOffset = 3.0L;
constexpr long double kUpperSlope = 0.1f;
constexpr long double kUpperBase = 0.4f;
constexpr long double kMiddleOffset = 7.0L;
constexpr long double kMiddleSlope = 0.05f;
constexpr long double kMiddleBase = 0.2f;
constexpr long double kLowerOffset = 20.0L;
constexpr long double kLowerSlope = 0.01f;

}  // namespace

CUG* ui_animation_scaler_db::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_animation_scaler_db(type);
}

// For example 0 dB gives 3 * 0.1 + 0.4 = 0.7, -5 dB gives 2 * 0.05 + 0.2 = 0.3 and -10 dB gives 10
// * 0.01 = 0.1. The scale reaches 1 at +3 dB and 0 at -20 dB and is held there beyond.
float ui_animation_scaler_db::PositionOf(float db)
{
    const long double d = db;
    long double p = 0.0L;
    if (d >= kUpperFrom)
        p = (d + kUpperOffset) * kUpperSlope + kUpperBase;
    else if (d >= kMiddleFrom)
        p = (d + kMiddleOffset) * kMiddleSlope + kMiddleBase;
    else
        p = (d + kLowerOffset) * kLowerSlope;
    const float position = static_cast<float>(p);
    // A NaN fails both range tests above and ends in the lower piece. The negated comparison
    // catches it here, where "position <= 0" would let it through.
    if (!(position > 0.0f)) return 0.0f;  // below 0, or not a number
    return position > 1.0f ? 1.0f : position;
}

void ui_animation_scaler_db::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    if (pin_id == PN_ANIMATION_POSITION) decorator->SetGuiVariable(&position_);
    if (pin_id == PN_DB) decorator->SetGuiControl(&db_);
}

void ui_animation_scaler_db::OnFeatureUpdate(generic_control* control)
{
    if (control == &db_) position_.SetValueNoHook(PositionOf(db_.GetValue()));
}
