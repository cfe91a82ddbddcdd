/*
 * Runs a small project without a document: a record of texts, flags and programs, and a graph that
 * multiplies each audio channel by the current program's level. A level change goes through
 * SetLevel, which updates the record, then an atomic copy, then the running graph through the
 * twin, and last the services. The GUI thread works on the record, while the audio thread takes
 * levels from the atomic copies or the twin. Loaded data is checked against limits as it is read,
 * and a state block is applied only when all of it has passed.
 */
#include "shell/EffectProject.h"

#include <charconv>
#include <cmath>

#include "engine/FourCharCode.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/HostParameterEntry.h"
#include "engine/ug_container.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/utility/ug_multiplier.h"
#include "parameters/dsp_patch_parameter_base.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"
#include "platform/win/MessageBox.h"
#include "shell/ug_parameter_source.h"

namespace {

// The two marks differ so that a stored project is not taken for a state block, nor the reverse.
constexpr int32_t kRecordMagic = MakeFourCC("VnEP");
constexpr int32_t kChunkMagic = MakeFourCC("VnEC");
// SetChunk accepts exactly this number, so a change to the block's layout needs a new one.
constexpr int32_t kChunkVersion = 1;
// Handle of the level's audio-side twin in the audio master's map.
constexpr int32_t kLevelHandle = 1;

// Throws the archive's own exception type, so that a failed check and a read error take the same
// way out.
[[noreturn]] void Damaged() { AfxThrowArchiveException(CArchiveException::genericException); }

// Both ends are allowed: 0 and 1 pass, while 1.01, infinity and NaN fail.
bool ValidLevel(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

CString ReadText(CArchive& ar)
{
    CString s;
    ar >> s;
    if (s.GetLength() > EffectProjectRecord::kMaxTextLength) Damaged();
    return s;
}

EffectProgram ReadProgram(CArchive& ar)
{
    EffectProgram p;
    p.name = ReadText(ar);
    ar >> p.level;
    if (!ValidLevel(p.level)) Damaged();
    return p;
}

// Must write name and level in the order in which ReadProgram takes them back.
void WriteProgram(CArchive& ar, const EffectProgram& p) { ar << p.name << p.level; }

std::vector<uint8_t> StoreWith(const std::function<void(CArchive&)>& body)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        body(ar);
        // Closing flushes the archive's buffer into the file; the bytes are fetched only after
        // that, or the end could be missing.
        ar.Close();
    }
    return file.GetBytes();
}

template <class F> void LoadWith(const void* data, size_t size, F body)
{
    // The memory file wants a writable buffer while the caller's data is const, hence the copy. It
    // is declared first so that it outlives the file and the archive reading from it.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    CMemFile file(copy.data(), static_cast<unsigned>(copy.size()));
    CArchive ar(&file, CArchive::load);
    body(ar);
}

}  // namespace

// ---- the record ----

void EffectProjectRecord::Serialize(CArchive& ar)
{
    // Both directions live in one method, and the order of fields in the two branches must stay
    // identical, because the stream carries no field names.
    if (ar.IsStoring()) {
        ar << kRecordMagic << kVersion << title << uniqueId << vendor << product << parameterName << pluginFlags
           << canMono << channels << midiThrough << patchAutomator << static_cast<int32_t>(programs.size());
        for (const EffectProgram& p : programs) WriteProgram(ar, p);
        return;
    }
    int32_t magic = 0, version = 0, count = 0;
    ar >> magic >> version;
    // Checked before any text is read, so foreign data is refused at its first eight bytes.
    if (magic != kRecordMagic || version != kVersion) Damaged();
    title = ReadText(ar);
    uniqueId = ReadText(ar);
    vendor = ReadText(ar);
    product = ReadText(ar);
    parameterName = ReadText(ar);
    ar >> pluginFlags >> canMono >> channels >> midiThrough >> patchAutomator >> count;
    // The count is bounded before the loop uses it, and at least one program is required because
    // the project always has a current one.
    if (channels < 1 || channels > kMaxChannels || count < 1 || count > kMaxPrograms) Damaged();
    programs.clear();
    for (int32_t i = 0; i < count; ++i) programs.push_back(ReadProgram(ar));
}

std::vector<uint8_t> EffectProjectRecord::Store() const
{
    // Serialize also loads and so is not const; storing from a copy keeps this method const.
    EffectProjectRecord copy = *this;
    return StoreWith([&](CArchive& ar) { copy.Serialize(ar); });
}

EffectProjectRecord EffectProjectRecord::Load(const std::vector<uint8_t>& bytes)
{
    EffectProjectRecord r;
    // A failed check throws out of here, so the caller never receives a half-filled record.
    LoadWith(bytes.data(), bytes.size(), [&](CArchive& ar) { r.Serialize(ar); });
    return r;
}

bool EffectProjectRecord::StartsRecord(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 4) return false;
    // Puts the bytes together lowest first: 01 02 03 04 gives 0x04030201. The top byte is widened
    // before its shift to keep it out of the sign bit of an int. A match says only that the mark
    // fits; Load can still throw.
    const uint32_t magic = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(magic) == kRecordMagic;
}

// ---- the exported level and its audio-side twin ----

class EffectProject::LevelParameter final : public ExportedParameter {
public:
    explicit LevelParameter(EffectProject& project) : project_(project) {}
    CString GetName() const override { return project_.record_.parameterName; }
    CString GetDisplayText() const override
    {
        // The level in volts, two decimals, locale-independent.
        char text[32];
        // A level of 0.25 becomes 2.5 and is shown as 2.50; full level shows as 10.00.
        const auto r = std::to_chars(text, text + sizeof text, GetNormalized() * 10.0f, std::chars_format::fixed, 2);
        return CString::FromUtf8(std::string_view(text, static_cast<size_t>(r.ptr - text)));
    }
    // Reads through to the current program, so a program change shows at once without any update
    // here.
    float GetNormalized() const override { return project_.record_.programs[static_cast<size_t>(project_.program_)].level; }
    void SetNormalized(float value) override { project_.SetLevel(value, true); }
    bool IsPersistent() const override { return true; }
    bool IsPrivate() const override { return false; }
    bool IsQuietToHost() const override { return quiet; }
    void SetHostIndex(int32_t index) override { host_index = index; }
    int32_t GetHandle() const override { return kLevelHandle; }

    int32_t host_index = -1;
    // True only while SetProgram or SetChunk applies its values.
    bool quiet = false;

private:
    EffectProject& project_;
};

// Carries the level from the GUI thread to the audio thread. Many posts share one queue entry:
// posting 0.2 and then 0.7 before the next block queues once and applies 0.7.
class EffectProject::LevelTwin final : public dsp_patch_parameter_base, public HostParameterEntry {
public:
    void SetNormalized(float value) noexcept override
    {
        // The change takes effect at the master's current position; with no graph attached it is
        // ignored.
        if (source && master) source->SetLevel(master->Position(), value);
    }
    // GUI thread: the latest value reaches the audio side at the start of
    // the next host block; changes made before then only update the value.
    void Post(float value)
    {
        // The value is stored before the flag is tested, so an entry that is already queued will
        // pick it up.
        latest_.store(value);
        int32_t expected = 0;
        if (!pending_.compare_exchange_strong(expected, 1)) return;
        // A refused entry clears the flag again; left set, it would block every later post.
        if (!master || !master->QueueHostParameter(this)) pending_.store(0);
    }
    void ApplyOnAudioThread(VnAudioMaster&) noexcept override
    {
        // Cleared before the value is read: a post arriving in between queues a new entry, whereas
        // the reverse order could lose its value.
        pending_.store(0);
        SetNormalized(latest_.load());
    }

    ug_parameter_source* source = nullptr;  // not owned
    VnAudioMaster* master = nullptr;        // not owned

private:
    std::atomic<float> latest_{0.0f};
    std::atomic<int32_t> pending_{0};
};

// ---- the project ----

EffectProject::EffectProject(EffectProjectRecord record)
    : record_(std::move(record)), level_(std::make_unique<LevelParameter>(*this)), twin_(std::make_unique<LevelTwin>())
{
    // From here on there is at least one program, and the members that index by the current
    // program rely on that.
    if (record_.programs.empty()) record_.programs.push_back({CString(u"Default"), 1.0f});
    if (record_.programs.size() > EffectProjectRecord::kMaxPrograms)
        record_.programs.resize(EffectProjectRecord::kMaxPrograms);
    for (size_t i = 0; i < record_.programs.size(); ++i) audio_levels_[i].store(record_.programs[i].level);
}

EffectProject::~EffectProject() = default;

bool EffectProject::GetAudioPlugName(int direction, int index, CString& name) const
{
    // An index outside the channels leaves name unchanged. Otherwise numbering starts at one, so
    // index 0 gives "In 1" or "Out 1".
    if (index < 0 || index >= record_.channels) return false;
    const char16_t* base = direction == 0 ? u"In " : u"Out ";
    std::u16string text(base);
    for (char c : std::to_string(index + 1)) text.push_back(static_cast<char16_t>(c));
    name = CString(text);
    return true;
}

void EffectProject::SetLevel(float value, bool report)
{
    // An unusable value is ignored, not clamped, and the old level stays.
    if (!ValidLevel(value)) return;
    record_.programs[static_cast<size_t>(program_)].level = value;
    audio_levels_[static_cast<size_t>(program_)].store(value);
    // Without a graph there is nobody to post to; CreateDspGraph takes the level from the record
    // instead.
    if (master_) twin_->Post(value);
    if (report && services_) services_->OnPatchParameterChanged(level_->host_index, value);
}

void EffectProject::SetProgram(int program)
{
    if (program < 0 || program >= GetProgramCount()) return;
    // Must precede SetLevel, which writes to whichever program is current.
    program_ = program;
    // A program change is not reported to the host as automation.
    level_->quiet = true;
    // The record already holds this level; the call is made to send it to the audio side and the
    // services.
    SetLevel(record_.programs[static_cast<size_t>(program)].level, true);
    level_->quiet = false;
}

CString EffectProject::GetProgramNameIndexed(int index) const
{
    if (index < 0 || index >= GetProgramCount()) return CString();
    return record_.programs[static_cast<size_t>(index)].name;
}

void EffectProject::SetProgramName(const CString& name)
{
    // Cut to the limit that ReadText enforces, so that a stored name can be loaded again.
    record_.programs[static_cast<size_t>(program_)].name = name.Left(EffectProjectRecord::kMaxTextLength);
}

void EffectProject::CopyCurrentProgram(int first, int last)
{
    const EffectProgram current = record_.programs[static_cast<size_t>(program_)];
    // The last index is included and both ends are clamped: with four programs, -2 to 1 fills
    // programs 0 and 1, and 3 to 9 fills only 3. Names are copied along with levels.
    for (int i = std::max(first, 0); i <= last && i < GetProgramCount(); ++i) {
        record_.programs[static_cast<size_t>(i)] = current;
        audio_levels_[static_cast<size_t>(i)].store(current.level);
    }
}

int32_t EffectProject::GetChunk(void** data, bool isPreset)
{
    // The bytes are kept in a member because the caller gets only a pointer; it holds until the
    // next GetChunk or the end of the project.
    chunk_ = StoreWith([&](CArchive& ar) {
        ar << kChunkMagic << kChunkVersion << static_cast<int32_t>(isPreset ? 1 : 0);
        if (isPreset) {
            WriteProgram(ar, record_.programs[static_cast<size_t>(program_)]);
            return;
        }
        // A bank carries the current program and the count ahead of its programs; SetChunk reads
        // them in this order.
        ar << static_cast<int32_t>(program_) << static_cast<int32_t>(record_.programs.size());
        for (const EffectProgram& p : record_.programs) WriteProgram(ar, p);
    });
    *data = chunk_.data();
    return static_cast<int32_t>(chunk_.size());
}

int32_t EffectProject::SetChunk(const void* data, int32_t size, bool isPreset)
{
    // The whole block is read and checked before anything of it is applied.
    std::vector<EffectProgram> programs;
    int32_t current = program_;
    std::u16string reason;
    try {
        LoadWith(data, static_cast<size_t>(size), [&](CArchive& ar) {
            int32_t magic = 0, version = 0, preset = 0;
            ar >> magic >> version >> preset;
            if (magic != kChunkMagic) {
                reason = u"it is not a state block of this plug-in";
                Damaged();
            }
            if (version != kChunkVersion) {
                reason = u"its version is unknown";
                Damaged();
            }
            if ((preset != 0) != isPreset) {
                reason = isPreset ? u"it holds a bank, not a program" : u"it holds a program, not a bank";
                Damaged();
            }
            if (isPreset) {
                programs.push_back(ReadProgram(ar));
                return;
            }
            int32_t count = 0;
            ar >> current >> count;
            // The count must match exactly, so a bank of four programs is refused by a project
            // with two. This also bounds the loop below.
            if (count != GetProgramCount() || current < 0 || current >= count) {
                reason = u"its program count or current program does not fit this project";
                Damaged();
            }
            for (int32_t i = 0; i < count; ++i) programs.push_back(ReadProgram(ar));
        });
    } catch (const CArchiveException&) {
        // An empty reason means that the archive ran out or a program failed its check; a more
        // exact reason set above is kept.
        if (reason.empty()) reason = u"it is damaged or cut short";
    } catch (...) {
        if (reason.empty()) reason = u"it cannot be read";
    }
    // Each failure leaves a reason, so an empty one means the block was read completely. Up to
    // here the project is unchanged.
    if (!reason.empty()) {
        vn::win::ShowMessageBox(u"The plug-in state was not loaded: " + reason + u".", u"vn_vst",
                                vn::win::MB_OK | vn::win::MB_ICONWARNING);
        return 0;
    }
    level_->quiet = true;
    if (isPreset) {
        // The single program replaces the current one, whatever its place was in the project that
        // stored it.
        record_.programs[static_cast<size_t>(program_)] = programs.front();
        SetLevel(programs.front().level, true);
    } else {
        record_.programs = std::move(programs);
        for (size_t i = 0; i < record_.programs.size(); ++i) audio_levels_[i].store(record_.programs[i].level);
        program_ = current;
        // The services learn the new program number before SetLevel reports the level that belongs
        // to it.
        if (services_) services_->SetPluginCurrentProgram(program_);
        SetLevel(record_.programs[static_cast<size_t>(program_)].level, true);
    }
    level_->quiet = false;
    return 1;
}

std::vector<ExportedParameter*> EffectProject::CreateVstParameters() { return {level_.get()}; }

ug_container* EffectProject::CreateDspGraph(VnAudioMaster& master)
{
    // An earlier graph is dropped first, so the twin is detached before anything new is built.
    DeleteDspGraph();
    graph_ = std::make_unique<ug_container>();
    ug_container* top = graph_.get();
    top->audio_master = &master;
    master.AssignHandle(top);
    auto add = [&](ug_base* m, int extra_audio, int direction) {
        m->audio_master = &master;
        m->patch_parameter_container = top;
        top->AddModule(m);
        master.AssignHandle(m);
        m->CreatePlugsFromPinList();
        // The extra audio pins are appended behind those of the pin list, and the PN_FIRST_AUDIO
        // offsets below count on that place.
        for (int i = 0; i < extra_audio; ++i) m->AddPlug(new UPlug(m, direction, DT_FSAMPLE));
        m->SetupPlugs();
        return m;
    };
    const int n = record_.channels;
    auto* in = static_cast<ug_vst_in*>(add(new ug_vst_in(), n, DR_OUT));
    auto* out = static_cast<ug_vst_out*>(add(new ug_vst_out(), n, DR_IN));
    auto* source = static_cast<ug_parameter_source*>(add(new ug_parameter_source(), 0, DR_OUT));
    // The graph starts at the current program's level without waiting for a post.
    source->SetInitialLevel(record_.programs[static_cast<size_t>(program_)].level);
    // Each channel gets its own multiplier, all fed by the one level source. With two channels,
    // input 0 goes to output 0 and input 1 to output 1.
    for (int c = 0; c < n; ++c) {
        ug_base* level = add(new ug_multiplier(), 0, DR_OUT);
        ug_base::ConnectPlugs(in->GetPlug(ug_vst_in::PN_FIRST_AUDIO + c), level->GetPlug(ug_math_base::PN_IN1));
        ug_base::ConnectPlugs(source->GetPlug(ug_parameter_source::PN_OUT), level->GetPlug(ug_math_base::PN_IN2));
        ug_base::ConnectPlugs(level->GetPlug(ug_math_base::PN_OUT), out->GetPlug(ug_vst_out::PN_FIRST_AUDIO + c));
    }
    if (record_.midiThrough)
        ug_base::ConnectPlugs(in->GetPlug(ug_vst_in::PN_MIDI_OUT), out->GetPlug(ug_vst_out::PN_MIDI_IN));
    // These steps come after the last connection, so they see the complete set of modules and
    // wires.
    top->SetupVoices();
    top->SortModules();
    top->CreateVoices();
    twin_->source = source;
    twin_->master = &master;
    // Registered under the same handle that LevelParameter::GetHandle returns, which ties the two
    // sides together.
    master.RegisterMsgTarget(twin_.get(), kLevelHandle);
    // Set last: SetLevel posts only once this is set, and by then the twin is fully linked.
    master_ = &master;
    return top;
}

void EffectProject::DeleteDspGraph()
{
    // The twin lets go of the source before the graph is destroyed, so a late call finds null and
    // does nothing. Calling this without a graph is harmless.
    twin_->source = nullptr;
    twin_->master = nullptr;
    graph_.reset();
    master_ = nullptr;
}

void EffectProject::ChangeProgramOnAudioThread(int program) noexcept
{
    if (program < 0 || program >= GetProgramCount()) return;
    // Takes the level from the atomic copy, since the GUI thread may be writing the record. The
    // current program number is not changed here.
    twin_->SetNormalized(audio_levels_[static_cast<size_t>(program)].load());
}
