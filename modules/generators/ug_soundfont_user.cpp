/*
 * Gives a note player its sample bank and its place in the sample data. AttachBank settles which
 * bank is used, SelectZone turns a key and velocity into a zone and sets walk_ to its first point,
 * and ToIncrement makes the fixed-point step for that walk. The ROM warning is kept on the
 * prototype, so voice copies share one flag; AttachBank sets that pointer and has to run before
 * the warning calls.
 */
#include "modules/generators/ug_soundfont_user.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/EngineHost.h"
#include "engine/LookupTable.h"
#include "engine/Refreshable.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_base.h"
#include "platform/mfc/CFile.h"

namespace {

constexpr const char16_t* kBankExtension = u"sf2";

}  // namespace

ug_soundfont_user::~ug_soundfont_user() = default;

// The step has 24 fraction bits: 1.5 points per sample becomes 25165824.
uint32_t ug_soundfont_user::ToIncrement(float points_per_sample) noexcept
{
    const float fixed = points_per_sample * 16777216.0f;
    // Not a number, negative, or an overflowing pitch: held inside the range.
    if (!(fixed > 0.0f)) return 0;
    if (!(fixed < static_cast<float>(kMaxIncrement))) return kMaxIncrement;
    return static_cast<uint32_t>(fixed);
}

SoundFontPanel* ug_soundfont_user::Panel(ug_base& self) const
{
    return dynamic_cast<SoundFontPanel*>(self.document_object);
}

void ug_soundfont_user::TakeInterpolationTable(ug_base& self)
{
    // table_ points into the table held here, so the two are set together.
    table_holder_ = self.GetInterpolationTable();
    table_ = table_holder_->Data();
}

// Sources are tried in order: the panel's bank, the prototype's, one given beforehand, then a
// file. If the file can't be loaded, bank_ stays null and SelectZone answers NONE.
void ug_soundfont_user::AttachBank(ug_base& self, const CString& fallback_name)
{
    bank_.reset();
    auto* original = dynamic_cast<ug_soundfont_user*>(self.GetCloneOriginal());
    prototype_ = original ? original : this;
    if (SoundFontPanel* panel = Panel(self)) {
        bank_ = panel->GetBank();
    } else if (prototype_ != this) {
        // A voice copy plays the prototype's bank, opened or not yet.
        bank_ = prototype_->bank_ ? prototype_->bank_ : prototype_->given_bank_;
    } else if (given_bank_) {
        bank_ = given_bank_;
    } else {
        CString name = self.document_object ? self.document_object->GetPinText(CString(u"File Name")) : CString();
        if (name.IsEmpty()) name = fallback_name;
        if (!name.IsEmpty()) {
            EngineHost* host = self.AudioMaster() ? self.AudioMaster()->GetHost() : nullptr;
            std::unique_ptr<CFile> file = host ? host->OpenReadFile(name, CString(kBankExtension)) : nullptr;
            auto bank = std::make_shared<SoundFontBank>();
            const std::u16string what = u"Can't load file: " + name.str();
            if (!file) {
                self.ShowMessage(what);
            } else {
                switch (bank->Load(*file)) {
                case SoundFontBank::LoadStatus::OK:
                    bank_ = std::move(bank);
                    // The local pointer has been moved from by now, so the count is read through
                    // bank_.
                    if (const int refused = bank_->RefusedZones(); refused > 0)
                        self.ShowMessage(name.str() + u": " + CString::FromUtf8(std::to_string(refused)).str() +
                                         u" zones point outside the bank's sample data and stay silent.");
                    break;
                case SoundFontBank::LoadStatus::NOT_A_BANK:
                    self.ShowMessage(what + u". It is not a SoundFont 2 bank.");
                    break;
                case SoundFontBank::LoadStatus::DAMAGED:
                    self.ShowMessage(what + u". The bank is damaged.");
                    break;
                }
            }
        }
    }
    if (bank_) bank_->SetChannelBank(SoundFontBank::kDrumChannel, SoundFontBank::kDrumBank);
}

ug_soundfont_user::ZoneChoice ug_soundfont_user::SelectZone(int channel, int key, int velocity) noexcept
{
    zone_ = bank_ ? bank_->FindZone(channel, key, velocity) : nullptr;
    if (!zone_) return ZoneChoice::NONE;
    const ZoneSample& s = zone_->sample;
    if (s.rom) {
        // The player takes a set zone_ for a note in progress, so a refused one must not stay
        // here.
        zone_ = nullptr;
        return ZoneChoice::ROM;
    }
    // The points belong to the bank, so the bank has to outlive the walk.
    walk_.points = bank_->Points();
    walk_.position = s.start;
    walk_.fraction = 0;
    walk_.first = true;
    walk_.loop_start = s.loop_start;
    walk_.loop_end = s.loop_end;
    walk_.sample_end = s.end;
    // A loop end past the sample is cut back: 1200 against an end of 1000 gives 1000.
    walk_.stage_end = std::min(s.loop_end, s.end);
    walk_.mode = s.mode;
    walk_.stereo = s.stereo;
    walk_.partner_offset = s.partner_offset;
    return ZoneChoice::PLAYABLE;
}

void ug_soundfont_user::ClearRomWarning(ug_base& self) noexcept
{
    // The exchange reads and clears in one step, so of several voices the one that finds the flag
    // set asks for the refresh.
    if (prototype_->rom_warning_.exchange(0, std::memory_order_relaxed) != 0) self.RequestGuiRefresh();
}

void ug_soundfont_user::SetRomWarning(ug_base& self) noexcept
{
    prototype_->rom_warning_.store(1, std::memory_order_relaxed);
    self.RequestGuiRefresh();
}
