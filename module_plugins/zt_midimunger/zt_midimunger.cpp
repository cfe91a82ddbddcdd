// zt_midimunger: rewrites MIDI messages by a table of rules, from the ten
// rule pins or from a rule file, one rule per line (MungerRules.h). A
// message matching a rule's input side becomes the rule's output message,
// its data bytes mapped linearly between the rule's ranges; with the pass
// flag the incoming message goes on too. RPN and NRPN sequences of control
// changes are collected into one 14-bit message before matching, and rule
// outputs of those kinds leave as the proper control-change sequences.
// Works only when events arrive; sleeps otherwise.
//
// The rule file is read on a thread of the module's own (FileJob): the
// file named when the engine starts is read at open, a file named while it
// runs takes effect once it has been read.
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "module_plugins/zt_midimunger/MungerRules.h"
#include "vn_sdk/FileJob.h"
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/TextWatch.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;
using munger::Message;
using munger::RuleTable;

namespace {

constexpr int kRulePins = 10;
constexpr int32_t kPathBytes = 300;
constexpr int32_t kSystemStatus = 0xF0;
constexpr int kPendingCapacity = 5;
constexpr int32_t kNoChannel = -2;

// Controllers of parameter sequences.
enum Controller : int32_t {
    kDataMsb = 6,
    kDataLsb = 38,
    kIncrement = 96,
    kDecrement = 97,
    kNrpnLsb = 98,
    kNrpnMsb = 99,
    kRpnLsb = 100,
    kRpnMsb = 101,
};

bool IsParameterControl(const Message& m)
{
    return m.status == munger::kControl &&
           (m.data1 == kDataMsb || m.data1 == kDataLsb || (m.data1 >= kIncrement && m.data1 <= kRpnMsb));
}

int32_t KindOfAddress(int32_t controller)
{
    return controller == kNrpnLsb || controller == kNrpnMsb ? munger::kNrpn : munger::kRpn;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// A rule file whole, or null when it cannot be read (the rules stay).
std::unique_ptr<RuleTable> ReadRuleFile(const std::string& path)
{
    if (path.empty()) return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    std::string bytes;
    bytes.resize(munger::kMaxRuleFileBytes + 1);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file.bad()) return nullptr;
    const auto got = static_cast<size_t>(file.gcount());
    if (got > munger::kMaxRuleFileBytes) return nullptr;
    bytes.resize(got);
    auto table = std::make_unique<RuleTable>();
    munger::ParseRuleFile(bytes, *table);
    return table;
}

class Module : public VNModule_base {
public:
    enum Pin { PN_MIDI_IN, PN_MIDI_OUT, PN_RULE_SOURCE, PN_FILE, PN_FIRST_RULE };
    enum Source : int16_t { kTextEntry, kFile };
    static constexpr PinSpec kPins[] = {
        {"MIDI In", DR_IN, DT_MIDI},
        {"MIDI Out", DR_OUT, DT_MIDI},
        {"Rule Source", DR_IN, DT_ENUM, "0", "Text Entry,File"},
        {"File", DR_IN, DT_STRING, "rulefile.txt", "txt", IO_FILENAME},
        {"Rule 1", DR_IN, DT_STRING, ""},
        {"Rule 2", DR_IN, DT_STRING, ""},
        {"Rule 3", DR_IN, DT_STRING, ""},
        {"Rule 4", DR_IN, DT_STRING, ""},
        {"Rule 5", DR_IN, DT_STRING, ""},
        {"Rule 6", DR_IN, DT_STRING, ""},
        {"Rule 7", DR_IN, DT_STRING, ""},
        {"Rule 8", DR_IN, DT_STRING, ""},
        {"Rule 9", DR_IN, DT_STRING, ""},
        {"Rule 10", DR_IN, DT_STRING, ""},
    };

    using VNModule_base::VNModule_base;
    ~Module() override
    {
        job_.reset();  // its thread ends before the table goes
        delete file_rules_;
    }

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        std::array<void*, PN_FIRST_RULE + kRulePins> variables{nullptr, nullptr, &rule_source_, &file_};
        for (int i = 0; i < kRulePins; ++i) variables[static_cast<size_t>(PN_FIRST_RULE + i)] = &rule_texts_[i];
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        text_rules_.rules.assign(kRulePins, munger::Rule{});
        SetSubProcess<&Module::SleepAtOnce>();
        // The engine is stopped: the file named now is read here, so that
        // the first messages already meet its rules.
        file_name_.Changed(file_);
        ResolveFile();
        std::unique_ptr<RuleTable> read = ReadRuleFile(path_.data());
        delete file_rules_;
        file_rules_ = read.release();
        file_rules_path_ = path_;
        job_ = std::make_unique<FileJob<RuleTable>>(&ReadRuleFile);
        // The engine reports only inputs away from their defaults: the
        // default source, the rule pins, is in force from the start.
        table_ = rule_source_ == kFile ? file_rules_ : &text_rules_;
        for (int i = 0; i < kRulePins; ++i) ParseRuleText(i);
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        TakeReadRules();
        const int32_t n = pin->index;
        if (n == PN_RULE_SOURCE) {
            if (rule_source_ == kFile) {
                LoadFile();
            } else {
                if (job_) job_->Cancel();
                text_rules_.rules.assign(kRulePins, munger::Rule{});
                text_rules_.highest = 0;
                for (int i = 0; i < kRulePins; ++i) ParseRuleText(i);
                table_ = &text_rules_;
            }
        } else if (n == PN_FILE) {
            // The same name again resolves to the same file (and resolving
            // allocates in the host).
            if (!file_name_.Changed(file_)) {
                Sleep();
                return;
            }
            ResolveFile();
            if (rule_source_ == kFile) LoadFile();
        } else if (n >= PN_FIRST_RULE && n < PN_FIRST_RULE + kRulePins) {
            if (rule_source_ == kTextEntry && table_ == &text_rules_) ParseRuleText(n - PN_FIRST_RULE);
        }
        Sleep();
    }

    void OnMidiData(int32_t time_stamp, int32_t msg, int16_t) override
    {
        TakeReadRules();
        if ((msg & 0xFF) >= kSystemStatus) {
            if (out_ || (out_ = GetPin(PN_MIDI_OUT))) out_->SendMIDI(time_stamp, msg);
            return;
        }
        const Message m{msg & 0xF0, msg & 0x0F, (msg >> 8) & 0xFF, (msg >> 16) & 0xFF,
                        static_cast<uint32_t>(time_stamp)};
        if (pending_count_ > 0 || IsParameterControl(m))
            Collect(m);
        else
            Apply(m, false);
    }

private:
    // ---------------------------------------------------------------- rule sources

    void ParseRuleText(int rule)
    {
        const char* text = rule_texts_[rule];
        munger::ParseRule(text ? std::string_view(text) : std::string_view(), text_rules_, rule);
    }

    void ResolveFile()
    {
        path_.fill('\0');
        CallHost(HOST_RESOLVE_FILENAME, PN_FILE, kPathBytes, path_.data());
        path_.back() = '\0';
    }

    void LoadFile()
    {
        // The file read at open is there already; another one is read on
        // the job's thread and taken when it is done.
        if (path_ == file_rules_path_ && file_rules_) {
            if (job_) job_->Cancel();
            table_ = file_rules_;
            return;
        }
        if (job_) job_->Ask(path_.data());
        asked_path_ = path_;
    }

    void TakeReadRules()
    {
        if (!job_ || !job_->TakeInto(file_rules_)) return;
        file_rules_path_ = asked_path_;
        table_ = file_rules_;
    }

    // ---------------------------------------------------------------- rules

    void Apply(const Message& m, bool generated)
    {
        if (table_) {
            const auto count = static_cast<int32_t>(table_->rules.size());
            for (int32_t i = 0; i <= table_->highest && i < count; ++i) {
                const munger::Rule& r = table_->rules[static_cast<size_t>(i)];
                if (!r.Matches(m, generated)) continue;
                if (r.status_out == munger::kDiscard) return;
                Send(r.Transform(m));
                if (r.pass == 'N') return;
            }
        }
        Send(m);
    }

    void Send(Message m)
    {
        const auto now = static_cast<uint32_t>(SampleClock());
        if (static_cast<int32_t>(m.time - now) < 0) m.time = now;
        if (munger::IsParameterCode(m.status)) {
            SendParameter(m);
            return;
        }
        if (!out_ && !(out_ = GetPin(PN_MIDI_OUT))) return;
        // Each byte in its own range: a rule's bounds or channel beyond
        // them would spill into the neighbouring byte.
        const int32_t packed = (m.status & 0xF0) + Clamp(m.channel, 0, 15) + (Clamp(m.data1, 0, 127) << 8) +
                               (Clamp(m.data2, 0, 127) << 16);
        out_->SendMIDI(static_cast<int32_t>(m.time), packed);
    }

    // A parameter message as its control changes, each through the rules
    // as the module's own; repeats of the last address and data are left out.
    void SendParameter(const Message& p)
    {
        const bool rpn = p.status >= munger::kRpn;
        const int32_t number = Clamp(p.data1, 0, 16383);
        const int32_t value = Clamp(p.data2, 0, 16383);
        const int32_t channel = Clamp(p.channel, 0, 15);
        const auto control = [&](int32_t controller, int32_t v) {
            return Message{munger::kControl, channel, controller, v, p.time};
        };
        const Message msb = control(rpn ? kRpnMsb : kNrpnMsb, number / 128);
        const Message lsb = control(rpn ? kRpnLsb : kNrpnLsb, number % 128);
        if (!Same(msb, last_address_msb_) || !Same(lsb, last_address_lsb_)) {
            last_address_msb_ = msb;
            last_address_lsb_ = lsb;
            Apply(msb, true);
            Apply(lsb, true);
        }
        switch (p.status) {
        case munger::kNrpnIncrement:
        case munger::kRpnIncrement:
            Apply(control(kIncrement, Clamp(p.data2, 0, 127)), true);
            return;
        case munger::kNrpnDecrement:
        case munger::kRpnDecrement:
            Apply(control(kDecrement, Clamp(p.data2, 0, 127)), true);
            return;
        default:
            break;
        }
        const Message data_msb = control(kDataMsb, value / 128);
        if (!Same(data_msb, last_data_msb_)) {
            last_data_msb_ = data_msb;
            Apply(data_msb, true);
        }
        const Message data_lsb = control(kDataLsb, value % 128);
        if (!Same(data_lsb, last_data_lsb_)) {
            last_data_lsb_ = data_lsb;
            Apply(data_lsb, true);
        }
    }

    static bool Same(const Message& a, const Message& b)
    {
        return a.status == b.status && a.channel == b.channel && a.data1 == b.data1 && a.data2 == b.data2;
    }

    // ---------------------------------------------------------------- the parameter collector

    void Collect(const Message& m)
    {
        if ((sequence_channel_ != kNoChannel && m.channel != sequence_channel_) || !IsParameterControl(m)) {
            Finish();
            ResetCollector();
            Apply(m, false);
            return;
        }
        const int32_t c = m.data1;
        if (kind_ == 0) {
            if (c >= kNrpnLsb) {
                kind_ = code_ = KindOfAddress(c);
                StoreAddress(m);
                Pend(m);
                sequence_channel_ = m.channel;
            } else {
                Apply(m, false);
            }
        } else if (c >= kNrpnLsb) {
            CollectAddress(m);
        } else if (c == kDataMsb || c == kDataLsb) {
            CollectData(m);
        } else {
            CollectStep(m);
        }
        last_controller_ = c;
    }

    void CollectAddress(const Message& m)
    {
        const int32_t c = m.data1;
        const int32_t kind = KindOfAddress(c);
        if (pending_count_ > 0) {
            if (data_entry_)
                Emit();
            else if (kind != kind_ || c == last_controller_)
                Flush();
        }
        const bool is_lsb = c == kNrpnLsb || c == kRpnLsb;
        const int32_t partner = is_lsb ? c + 1 : c - 1;  // this kind's MSB or LSB
        const bool partner_seen = is_lsb ? msb_seen_ : lsb_seen_;
        if (last_controller_ == partner) {
            address_complete_ = true;
        } else if (c == last_controller_) {
            if (partner_seen) address_complete_ = true;
        } else {
            if (kind == kind_)
                ResetData();
            else
                ResetCollector();
            (is_lsb ? lsb_seen_ : msb_seen_) = true;
        }
        StoreAddress(m);
        Pend(m);
        kind_ = code_ = kind;
        sequence_channel_ = m.channel;
        ResetData();
    }

    void CollectData(const Message& m)
    {
        const bool is_msb = m.data1 == kDataMsb;
        const int32_t other = is_msb ? kDataLsb : kDataMsb;
        bool& own_seen = is_msb ? data_msb_seen_ : data_lsb_seen_;
        bool& other_seen = is_msb ? data_lsb_seen_ : data_msb_seen_;
        int32_t& own_value = is_msb ? data_msb_ : data_lsb_;
        int32_t& other_value = is_msb ? data_lsb_ : data_msb_;
        if (!other_seen) other_value = 0;
        if (data_entry_) {
            if (last_controller_ == other || other_seen) {
                own_value = m.data2;
                own_seen = true;
                Emit();
                return;
            }
            if (last_controller_ == m.data1) Emit();  // the second in a row: the previous value goes first
            own_value = m.data2;
            Pend(m);
        } else if (!address_complete_) {
            Flush();
            ResetCollector();
            Apply(m, false);
            return;
        } else {
            data_entry_ = true;
            own_value = m.data2;
            Pend(m);
        }
        own_seen = true;
    }

    // Increment (96) and decrement (97).
    void CollectStep(const Message& m)
    {
        if (data_entry_)
            Emit();
        else if (!address_complete_)
            Flush();
        else
            pending_count_ = 0;  // the message emitted below stands for them
        ResetData();
        if (!address_complete_) {
            Apply(m, false);
            return;
        }
        code_ = kind_ + (m.data1 == kIncrement ? 1 : 2);
        data_msb_ = 0;
        data_lsb_ = m.data2;
        Emit();
    }

    void StoreAddress(const Message& m)
    {
        if (m.data1 == kNrpnMsb || m.data1 == kRpnMsb) {
            address_msb_ = m.data2;
            msb_seen_ = true;
        } else {
            address_lsb_ = m.data2;
            lsb_seen_ = true;
        }
    }

    // The pending list holds five; a sixth flushes it first.
    void Pend(const Message& m)
    {
        if (pending_count_ == kPendingCapacity) Flush();
        pending_[static_cast<size_t>(pending_count_++)] = m;
    }

    void Emit()
    {
        const auto now = static_cast<uint32_t>(SampleClock());
        pending_count_ = 0;
        const Message p{code_, sequence_channel_ < 0 ? 0 : sequence_channel_, address_msb_ * 128 + address_lsb_,
                        data_msb_ * 128 + data_lsb_, now};
        if (code_ != munger::kNrpn && code_ != munger::kRpn) code_ = kind_;
        Apply(p, false);
    }

    void Flush()
    {
        const auto now = static_cast<uint32_t>(SampleClock());
        const int count = pending_count_;
        pending_count_ = 0;
        for (int i = 0; i < count; ++i) {
            Message m = pending_[static_cast<size_t>(i)];
            m.time = now;
            Apply(m, false);
        }
    }

    // What is pending leaves: as the collected message while data is being
    // entered, else as the raw controllers.
    void Finish()
    {
        if (pending_count_ == 0) return;
        if (data_entry_)
            Emit();
        else
            Flush();
    }

    void ResetData()
    {
        data_msb_ = data_lsb_ = 0;
        data_msb_seen_ = data_lsb_seen_ = false;
        data_entry_ = false;
    }

    void ResetCollector()
    {
        ResetData();
        kind_ = code_ = 0;
        address_msb_ = address_lsb_ = 0;
        msb_seen_ = lsb_seen_ = address_complete_ = false;
        sequence_channel_ = kNoChannel;
        last_controller_ = -1;
        pending_count_ = 0;
    }

    int32_t SleepAtOnce(int32_t, int32_t)
    {
        Sleep();
        return 0;
    }

    // Pin variables.
    int16_t rule_source_ = kTextEntry;
    const char* file_ = nullptr;
    std::array<const char*, kRulePins> rule_texts_{};

    // Rules: none until "Rule Source" is first seen.
    RuleTable text_rules_;
    RuleTable* file_rules_ = nullptr;  // owned
    const RuleTable* table_ = nullptr;
    std::array<char, kPathBytes> path_{};
    std::array<char, kPathBytes> file_rules_path_{};
    std::array<char, kPathBytes> asked_path_{};
    TextWatch<kPathBytes> file_name_;
    std::unique_ptr<FileJob<RuleTable>> job_;
    VNPin* out_ = nullptr;

    // The collector.
    int32_t kind_ = 0;  // 0 idle, kNrpn or kRpn
    int32_t code_ = 0;
    int32_t address_msb_ = 0, address_lsb_ = 0, data_msb_ = 0, data_lsb_ = 0;
    int32_t sequence_channel_ = kNoChannel;
    int32_t last_controller_ = -1;
    bool msb_seen_ = false, lsb_seen_ = false, address_complete_ = false;
    bool data_msb_seen_ = false, data_lsb_seen_ = false, data_entry_ = false;
    std::array<Message, kPendingCapacity> pending_{};
    int pending_count_ = 0;
    // The last sent of each, to leave out repeats.
    Message last_address_msb_{-1}, last_address_lsb_{-1}, last_data_msb_{-1}, last_data_lsb_{-1};
};

const ModuleType kTypes[] = {{
    .name = "ZT_MIDIMunger",
    .unique_id = "ZT_MIDIMunger 1.2+",
    .about = "ZT MIDI Munger 1.2+: rewrites MIDI messages by rules, from the Rule pins or from a rule file "
             "(one rule per line). A rule is: channel in, status in, data1 min, data1 max, data2 min, data2 "
             "max, pass (Y/N), channel out, status out, data1 min, data1 max, data2 min, data2 max, and "
             "optionally < (data1 from data2) or > (data2 from data1). Status: NoteOff, NoteOn, KeyAft, "
             "Ctrl, ProgChg, ChanAft, PitchB, RPN, NRPN, Discard; * is any value. Channels count 1 to 16, "
             "programs from 1. Data bytes are mapped linearly from the input range to the output range.",
    .make_processing = &MakeProcessingPart<Module>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
