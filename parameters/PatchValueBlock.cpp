// The patch value block: the host's chunk and the body of program and bank
// files. Written at version 852174; read in that and six older forms. A
// block is read and checked whole before anything of it is applied.

#include "parameters/CPatchManager.h"

#include <cmath>

#include "document/EnumList.h"
#include "document/UniqueSnowflakeMap.h"
#include "parameters/PatchParameter.h"
#include "platform/mfc/CArchive.h"
#include "platform/text/NumberText.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The numbers from 852170 to 852174 rise with the format, and the loader compares them with >= and
// <=. 852218 is the highest number but holds only old entries. It passes tests such as v >=
// V852173 too, yet those sit in the loop over new entries, which runs zero times for it.
enum BlockVersion : int32_t {
    V852154 = 852154,  // old entries by position
    V852170 = 852170,  // old entries by legacy id
    V852171 = 852171,  // + new entries without type code
    V852172 = 852172,  // + type codes
    V852173 = 852173,  // new entries by handle
    V852174 = 852174,  // + AutomationId and SysEx text
    V852218 = 852218,  // old entries by name
};

bool IsAcceptedVersion(int32_t v)
{
    return (v >= V852170 && v <= V852174) || v == V852218 || v == V852154;
}

// These are the codes whose byte layout ReadValue knows. A new value type needs a case here, in
// ReadValue and in WriteBlockValue together, or blocks that hold it are refused or written without
// its bytes.
bool IsValueCode(int32_t code)
{
    switch (code) {
    case DT_ENUM:
    case DT_STRING:
    case DT_BOOL:
    case DT_FLOAT:
    case DT_INT:
    case DT_BLOB:
        return true;
    default:
        return false;
    }
}

// Raised (as an archive format error) when a block is refused.
[[noreturn]] void Refuse()
{
    AfxThrowArchiveException(CArchiveException::genericException);
}

int32_t ReadInt32(CArchive& ar)
{
    int32_t v = 0;
    ar >> v;
    return v;
}

// A stored count of items that each take at least minBytes: refused when
// negative or larger than the data left can hold.
int32_t ReadCount(CArchive& ar, int32_t minBytes, int32_t limit = INT32_MAX)
{
    const int32_t count = ReadInt32(ar);
    if (count < 0 || count > limit) Refuse();
    // The product is formed in 64 bits, so a count near INT32_MAX cannot wrap to a small number.
    // With count 1000 and minBytes 4, at least 4000 bytes must be left before a caller reserves
    // memory for the items.
    ar.EnsureAvailable(static_cast<uint64_t>(count) * static_cast<uint64_t>(minBytes));
    return count;
}

// The int16 values of an enumeration record of the older forms.
std::vector<int16_t> ReadEnumValues(CArchive& ar, int32_t maxCount)
{
    // Two bytes is the exact size of a value here, so the check in ReadCount covers the whole
    // array.
    std::vector<int16_t> values(static_cast<size_t>(ReadCount(ar, 2, maxCount)));
    for (int16_t& value : values) ar >> value;
    return values;
}

// Turns one stored value into the raw bytes that a row holds. The bytes consumed must match what
// WriteBlockValue writes for the same code, because the next value starts right after them.
std::vector<uint8_t> ReadValue(CArchive& ar, int32_t code)
{
    std::vector<uint8_t> bytes;
    switch (code) {
    case DT_ENUM:
    case DT_INT:
        bytes.resize(4);
        ar.ReadExact(bytes.data(), 4);
        break;
    case DT_FLOAT: {
        bytes.resize(4);
        ar.ReadExact(bytes.data(), 4);
        // No patch holds a NaN or an infinity: such a block is damaged.
        float value = 0.0f;
        std::memcpy(&value, bytes.data(), 4);
        if (!std::isfinite(value)) Refuse();
        break;
    }
    case DT_BOOL: {
        uint8_t b = 0;
        ar >> b;
        // Any non-zero byte becomes 1, so true has a single byte form.
        bytes.push_back(b != 0 ? 1 : 0);
        break;
    }
    case DT_STRING:
        bytes = ValueToRaw(ar.ReadCString());
        break;
    case DT_BLOB: {
        const int32_t size = ReadInt32(ar);
        if (size < 0) Refuse();
        ar.EnsureAvailable(static_cast<uint64_t>(size));
        // Read in steps, so a size that the data does not back is found out
        // at the end of the data rather than by a huge allocation.
        constexpr int32_t kStep = 1 << 16;
        // A blob of 100000 bytes is read as 65536 bytes and then 34464. Size 0 skips the loop and
        // gives an empty value.
        for (int32_t done = 0; done < size;) {
            const int32_t n = std::min(kStep, size - done);
            bytes.resize(static_cast<size_t>(done + n));
            ar.ReadExact(bytes.data() + done, static_cast<size_t>(n));
            done += n;
        }
        break;
    }
    default:
        Refuse();
    }
    return bytes;
}

// Counterpart of ReadValue: a change to the layout of a type here has to be made there as well,
// under a new block version if older blocks must stay readable.
void WriteBlockValue(CArchive& ar, int32_t code, const std::vector<uint8_t>& raw)
{
    switch (code) {
    case DT_ENUM:
    case DT_INT:
    case DT_FLOAT: {
        uint8_t bytes[4] = {};
        // The reader takes exactly 4 bytes, so a shorter raw value is padded with zeros and a
        // longer one is cut.
        if (!raw.empty()) std::memcpy(bytes, raw.data(), std::min<size_t>(4, raw.size()));
        ar.Write(bytes, 4);
        break;
    }
    case DT_BOOL:
        ar << static_cast<uint8_t>(!raw.empty() && raw[0] != 0 ? 1 : 0);
        break;
    case DT_STRING: {
        std::u16string text;
        FromRawValue(raw.data(), static_cast<int32_t>(raw.size()), text);
        ar.WriteCString(text);
        break;
    }
    case DT_BLOB:
        ar << static_cast<int32_t>(raw.size());
        if (!raw.empty()) ar.Write(raw.data(), static_cast<unsigned>(raw.size()));
        break;
    default:
        break;
    }
}

void ShowOk(const CString& text)
{
    vn::win::ShowMessageBox(text.view(), {}, vn::win::MB_OK);
}

}  // namespace

int32_t PatchParameter_base::FirstCoveredPatch(int32_t patch) const
{
    // Patch -1 means the whole bank, which starts at 0. Patch 5 gives 5, but 0 for a
    // patch-independent parameter, whose one value sits there.
    if (IsPatchIndependent() || patch < 0) return 0;
    return patch;
}

// Decodes a record without touching a parameter. The loader relies on this twice: to stage values
// before it applies them, and to read past a record that no parameter takes.
PatchParameter_base::ValueRecord PatchParameter_base::ReadValueRecord(CArchive& ar, int32_t code, int32_t version,
                                                                      int32_t maxCount)
{
    if (!IsValueCode(code)) Refuse();
    ValueRecord record;
    // One byte is the size of the smallest value, a bool, so this check is only a lower bound;
    // ReadValue still fails on its own if the data runs out.
    const int32_t count = ReadCount(ar, 1, maxCount);
    record.values.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) record.values.push_back(ReadValue(ar, code));
    // In the other forms the record ends after its values. hasAutomation then stays false, and
    // ApplyValueRecord leaves the parameter's present id and SysEx text alone.
    if (version == V852174) {
        record.hasAutomation = true;
        ar >> record.automationId;
        record.sysex = ar.ReadCString();
    }
    return record;
}

// Puts the values into row 0, one patch after another from FirstCoveredPatch. With patch 5, one
// value goes to patch 5; with patch -1, value k goes to patch k.
void PatchParameter_base::ApplyValueRecord(const ValueRecord& record, int32_t patch, bool notify)
{
    QuietScope quiet(*this, true);
    PatchStorageBase* row = GetRow(0);
    const int32_t first = FirstCoveredPatch(patch);
    const int32_t rowPatches = row ? row->GetPatchCount() : 0;
    // Patches at or above this limit are stored but not sent.
    const int32_t sendable = IsPatchIndependent() ? 1 : kPatchCount;
    const int32_t count = static_cast<int32_t>(record.values.size());
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = first + k;
        const auto& value = record.values[static_cast<size_t>(k)];
        // Values beyond the end of the row are dropped, and a value for which StoreRowValue
        // answers false is not sent.
        if (i >= rowPatches || !StoreRowValue(0, i, value.data(), static_cast<int32_t>(value.size()))) continue;
        if (notify && i < sendable) SendValue(i, 0, true);
    }
    // A bank record shorter than the row leaves patches without a value of their own. A record
    // with the single value 7, for example, gives 7 to the whole row.
    if (patch == -1 && row != nullptr && count < rowPatches && rowPatches > 0) {
        // This has to be a copy: the pointer from GetData is valid only until the next SetValue,
        // and the loop below writes to the same row.
        const std::vector<uint8_t> zero(row->GetData(0), row->GetData(0) + row->GetSize(0));
        for (int32_t i = 0; i < rowPatches; ++i) {
            StoreRowValue(0, i, zero.data(), static_cast<int32_t>(zero.size()));
            if (notify && i < sendable) SendValue(i, 0, true);
        }
    }
    if (record.hasAutomation) {
        m_automationId = record.automationId;
        m_sysex = record.sysex;
        if (notify) {
            SendAutomationId();
            SendAutomationSysex();
        }
    }
    const int32_t last = patch == -1 ? kPatchCount - 1 : first;
    const int32_t current = m_manager ? m_manager->GetCurrentPatch() : 0;
    // The fields show the current patch, so they are notified only if it was covered. Loading
    // patch 5 while patch 7 is current changes the row but notifies nothing, unless the parameter
    // is patch-independent.
    if (notify && (IsPatchIndependent() || (current >= first && current <= last))) {
        NotifyField(FT_VALUE, 0);
        NotifyField(FT_NORMALIZED, 0);
        NotifyField(FT_AUTOMATION, 0);
        NotifyField(FT_AUTOMATION_SYSEX, 0);
    }
}

void PatchParameter_base::WriteValueRecord(CArchive& ar, int32_t patch) const
{
    const int32_t first = FirstCoveredPatch(patch);
    // The count is written ahead of the values and must equal the number of turns of the loop
    // below: 1 for a single patch or a patch-independent parameter, kPatchCount for a bank.
    const int32_t count = (IsPatchIndependent() || patch >= 0) ? 1 : kPatchCount;
    ar << count;
    const std::vector<uint8_t> fallback = DefaultRaw();
    for (int32_t i = first; i < first + count; ++i) {
        std::vector<uint8_t> bytes;
        // A value that cannot be fetched is replaced by the default instead of being left out,
        // which keeps the count already written true.
        if (!FieldBytes(FT_VALUE, 0, i, bytes)) bytes = fallback;
        WriteBlockValue(ar, GetTypeCode(), bytes);
    }
    // Written without a version test, so this method produces only the 852174 form of the record.
    ar << m_automationId;
    ar.WriteCString(m_sysex.view());
}

// The direction of the archive decides between saving and loading; version and notify matter only
// for loading. The type code is not part of this record, so a caller that loads must have read it
// beforehand.
void PatchParameter_base::ReadWriteRecord(CArchive& ar, int32_t patch, int32_t version, bool notify)
{
    if (ar.IsStoring()) {
        WriteValueRecord(ar, patch);
        return;
    }
    const ValueRecord record = ReadValueRecord(ar, GetTypeCode(), version, patch == -1 ? kPatchCount : 1);
    ApplyValueRecord(record, patch, notify);
}

// Writes the version, the number of parameters, their handles, the program names, and then a type
// code and record for each parameter. The loader pairs handles with records by position, so both
// loops must run over the same list in the same order.
void CPatchManager::SavePatchValueBlock(CArchive& ar, bool preset)
{
    std::vector<PatchParameter_base*> stored;
    for (PatchParameter_base* parameter : Parameters()) {
        // The loader accepts only stored parameters with a type code of 0 or more, so others are
        // left out here.
        if (parameter->IsStored() && parameter->GetTypeCode() >= 0) stored.push_back(parameter);
    }
    ar << PATCH_VALUE_BLOCK_VERSION;
    ar << static_cast<int32_t>(stored.size());
    for (PatchParameter_base* parameter : stored) ar << static_cast<int32_t>(parameter->GetHandle());
    if (preset) {
        // LoadPatchValueBlock refuses a preset whose name count is not 1.
        ar << int32_t{1};
        ar << GetProgramName(m_currentPatch);
    } else {
        ar << kPatchCount;
        for (int32_t p = 0; p < kPatchCount; ++p) ar << GetProgramName(p);
    }
    for (PatchParameter_base* parameter : stored) {
        ar << parameter->GetTypeCode();
        // Patch -1 asks for the whole bank.
        parameter->ReadWriteValueBlock(ar, preset ? m_currentPatch : -1, PATCH_VALUE_BLOCK_VERSION, true);
    }
}

namespace {

// What a block holds, decoded and matched to parameters, before it is applied.
struct OldEntry {
    // Null when nothing matched; the entry is then skipped when the block is applied.
    PatchParameter_base* parameter = nullptr;
    std::vector<std::pair<int32_t, CString>> texts;  // (program, value text)
};

struct EnumValues {
    PatchParameter_base* parameter = nullptr;
    // The patch of values[0]; values[k] belongs to patch first + k.
    int32_t first = 0;
    std::vector<int16_t> values;
};

// One of the two optionals is set: enumValues for an enumeration from version 852171 or 852172,
// record in the other cases.
struct NewEntry {
    PatchParameter_base* parameter = nullptr;
    std::optional<PatchParameter_base::ValueRecord> record;
    std::optional<EnumValues> enumValues;
};

// Filled while the archive is read, with no parameter or program name changed yet. An error
// halfway can therefore drop it all and leave the present patches as they were.
struct StagedBlock {
    int32_t entries = 0;  // T + U
    int32_t missing = 0;
    bool oldFileVersionStop = false;
    std::vector<std::pair<int32_t, CString>> names;
    std::vector<OldEntry> oldEntries;
    std::vector<NewEntry> newEntries;
};

// Old entries are matched against the legacy-ordered parameters sorted by
// name (UTF-16 units; a prefix first; equal names keep their later-first order).
std::vector<PatchParameter_base*> LegacyList(const std::vector<PatchParameter_base*>& all)
{
    std::vector<PatchParameter_base*> list;
    for (PatchParameter_base* p : all) {
        if (!p->GetLegacyOrdered()) continue;
        // Each parameter goes in front of the first name that is not smaller. Parameters named B,
        // A, B in that order give A, second B, first B. Matching by position depends on this exact
        // order.
        auto at = std::find_if(list.begin(), list.end(),
                               [p](PatchParameter_base* q) { return !(q->GetName() < p->GetName()); });
        list.insert(at, p);
    }
    return list;
}

// The value of the first entry of an enumeration parameter's list, and
// whether the list has the value.
int32_t EnumFirstValue(PatchParameter_base* parameter, bool& hasEntry)
{
    // hasEntry tells a real first value of 0 from an empty list or a parameter that is not an
    // enumeration, which also return 0.
    hasEntry = false;
    auto* e = dynamic_cast<PatchParameter_enum*>(parameter);
    if (e == nullptr) return 0;
    it_enum_list it(e->GetMetaData().GetEnumList());
    it.First();
    hasEntry = !it.IsDone();
    return hasEntry ? it.Current()->value : 0;
}

bool EnumHasValue(PatchParameter_base* parameter, int32_t value)
{
    auto* e = dynamic_cast<PatchParameter_enum*>(parameter);
    if (e == nullptr) return false;
    it_enum_list it(e->GetMetaData().GetEnumList());
    return it.FindValue(value);
}

}  // namespace

// Answers false when the version is not accepted or the data is damaged, and in both cases nothing
// has been changed. Entries without a matching parameter are not an error: the rest is applied, a
// message gives their number, and the answer is true.
bool CPatchManager::LoadPatchValueBlock(CArchive& ar, bool preset)
{
    StagedBlock block;
    const std::vector<PatchParameter_base*> all = Parameters();
    try {
        const int32_t v = ReadInt32(ar);
        if (!IsAcceptedVersion(v)) return false;
        int32_t oldCount = 0, newCount = 0;
        // Versions 852173 and 852174 have no old entries, 852154, 852170 and 852218 have only old
        // ones, and 852171 and 852172 have both counts, old before new.
        if (v != V852173 && v != V852174) oldCount = ReadCount(ar, 1);
        if (v >= V852171 && v <= V852174) newCount = ReadCount(ar, 4);
        // The sum is kept as an int32 and used again for the size check of the ids, so it must not
        // overflow.
        if (static_cast<int64_t>(oldCount) + newCount > INT32_MAX) Refuse();
        block.entries = oldCount + newCount;

        std::vector<CString> oldNames;
        std::vector<int32_t> oldIds, newIds;
        if (v == V852218) {
            for (int32_t i = 0; i < oldCount; ++i) oldNames.push_back(ar.ReadCString());
        } else {
            ar.EnsureAvailable(static_cast<uint64_t>(oldCount + newCount) * 4);
            for (int32_t i = 0; i < oldCount; ++i) oldIds.push_back(ReadInt32(ar));
        }
        for (int32_t i = 0; i < newCount; ++i) newIds.push_back(ReadInt32(ar));

        // A preset names one program; anything else is not a preset.
        const int32_t nameCount = ReadCount(ar, 1);
        if (preset && nameCount != 1) Refuse();
        for (int32_t i = 0; i < nameCount; ++i) {
            CString name = ar.ReadCString();
            // A preset goes into the current program, whichever program it was saved from. In a
            // bank, name i belongs to program i, and names beyond kPatchCount are read but
            // dropped.
            const int32_t program = preset ? m_currentPatch : i;
            if (program < kPatchCount) block.names.emplace_back(program, std::move(name));
        }
        // Each old entry holds one text per program name, so a bank block with 64 names has 64
        // texts in every old entry.
        const int32_t coveredCount = preset ? 1 : nameCount;

        if (oldCount > 0) {
            const std::vector<PatchParameter_base*> list = LegacyList(all);
            size_t cursor = 0;
            for (int32_t i = 0; i < oldCount; ++i) {
                if (cursor > list.size()) cursor = 0;  // passed the end: start again
                PatchParameter_base* match = nullptr;
                const bool byName = v == V852218;
                auto same = [&](PatchParameter_base* p) {
                    return byName ? p->GetName() == oldNames[static_cast<size_t>(i)]
                                  : p->GetLegacyId() == oldIds[static_cast<size_t>(i)];
                };
                // Version 852154 takes the parameter at the cursor without comparing. The other
                // forms try that place first, which matches at once while block and list run in
                // the same order.
                if (cursor < list.size() && (v == V852154 || same(list[cursor]))) {
                    match = list[cursor];
                    ++cursor;
                } else if (auto it = std::find_if(list.begin(), list.end(), same); it != list.end()) {
                    // This search covers the list from its start, not from the cursor, and the
                    // cursor still moves on by just one place.
                    match = *it;
                    ++cursor;
                }
                OldEntry entry;
                entry.parameter = match;
                for (int32_t j = 0; j < coveredCount; ++j) {
                    // The text is read even when no parameter matched, because the next entry
                    // begins right after it.
                    CString text = ar.ReadCString();
                    const int32_t program = preset ? m_currentPatch : j;
                    if (match != nullptr && program < kPatchCount && program < match->GetPatchCount())
                        entry.texts.emplace_back(program, std::move(text));
                }
                if (match == nullptr) ++block.missing;
                block.oldEntries.push_back(std::move(entry));
            }
        }

        for (int32_t i = 0; i < newCount; ++i) {
            const int32_t id = newIds[static_cast<size_t>(i)];
            PatchParameter_base* parameter = nullptr;
            if (v >= V852173) {
                // Only this manager's stored parameters take values from a block.
                parameter = FindByHandle(id);
                if (parameter != nullptr && (!parameter->IsStored() || parameter->GetTypeCode() < 0))
                    parameter = nullptr;
            } else {
                parameter = FindByLegacyId(id);
            }
            // Stays -1 for version 852171, which stores no type code; the entry then counts as
            // having the parameter's own type.
            int32_t code = -1;
            if (v >= V852172) {
                code = ReadInt32(ar);
                if (!IsValueCode(code)) Refuse();  // the record's length is unknown: the rest cannot be read
            }
            const int32_t maxCount = preset ? 1 : kPatchCount;
            if (parameter != nullptr && (code == -1 || code == parameter->GetTypeCode())) {
                NewEntry entry;
                entry.parameter = parameter;
                // Enumerations in versions 852171 and 852172 are int16 values; from 852173 on they
                // use 4 bytes each, like other records.
                if (v >= V852173 || parameter->GetTypeCode() != DT_ENUM) {
                    entry.record = PatchParameter_base::ReadValueRecord(ar, parameter->GetTypeCode(), v, maxCount);
                } else {
                    EnumValues values;
                    values.parameter = parameter;
                    values.first = parameter->FirstCoveredPatch(preset ? m_currentPatch : -1);
                    values.values = ReadEnumValues(ar, maxCount);
                    entry.enumValues = std::move(values);
                }
                block.newEntries.push_back(std::move(entry));
                continue;
            }
            ++block.missing;
            // Without a type code the length of an unmatched entry is unknown, so reading ends
            // here. Entries staged so far are still applied.
            if (v == V852171) {
                block.oldFileVersionStop = true;
                break;
            }
            // The entry has to be read past in the layout it was written in, which for an
            // enumeration of this version is int16 values. The values are thrown away.
            if (code == DT_ENUM && v == V852172) {
                ReadEnumValues(ar, maxCount);
            } else {
                PatchParameter_base::ReadValueRecord(ar, code, v, maxCount);
            }
        }
    } catch (const std::exception&) {
        // Archive errors (truncation, damage) and allocation failures alike:
        // the block came from outside and must not end anything but itself.
        ShowOk(CString(u"The patch data is damaged or incomplete. Nothing of it was loaded."));
        return false;
    }

    // Everything is read and checked: apply it in the order it was stored.
    for (auto& [program, name] : block.names) SetProgramName(program, name);

    for (const OldEntry& entry : block.oldEntries) {
        PatchParameter_base* p = entry.parameter;
        if (p == nullptr) continue;
        for (const auto& [program, text] : entry.texts) {
            switch (p->GetTypeCode()) {
            case DT_ENUM:
            case DT_INT: {
                const int32_t value = vn::text::ParseLong32(text.view(), 10);
                p->SetField(FT_VALUE, &value, 4, 0, program);
                break;
            }
            case DT_FLOAT: {
                const float value = static_cast<float>(vn::text::ParseDouble(text.view()));
                p->SetField(FT_VALUE, &value, 4, 0, program);
                break;
            }
            case DT_STRING:
                // The size is in bytes, two per UTF-16 unit: "abc" passes 6.
                p->SetField(FT_VALUE, text.GetString(), text.GetLength() * 2, 0, program);
                break;
            default:
                break;  // bool and blob values have no text form: skipped
            }
        }
    }

    for (const NewEntry& entry : block.newEntries) {
        if (entry.record) {
            entry.parameter->ApplyValueRecord(*entry.record, preset ? m_currentPatch : -1, true);
        } else if (entry.enumValues) {
            const EnumValues& e = *entry.enumValues;
            bool hasEntry = false;
            const int32_t firstValue = EnumFirstValue(e.parameter, hasEntry);
            for (size_t k = 0; k < e.values.size(); ++k) {
                const int32_t program = e.first + static_cast<int32_t>(k);
                if (program >= e.parameter->GetPatchCount()) continue;
                int32_t value = e.values[k];
                // A stored 0 that the list does not contain becomes the list's first value. With
                // list values 3, 5 and 9, a 0 loads as 3; if the list contains 0, or is empty, it
                // stays 0.
                if (value == 0 && hasEntry && !EnumHasValue(e.parameter, 0)) value = firstValue;
                e.parameter->SetField(FT_VALUE, &value, 4, 0, program);
            }
        }
    }

    if (block.oldFileVersionStop) ShowOk(CString(u"Parameters could not be loaded (old file version)"));
    // The two numbers are the entries left out and all entries the block announced, old and new
    // together.
    if (block.missing > 0) {
        CString text;
        text.Format(u"Some parameters could not be loaded. (%d of %d)", block.missing, block.entries);
        ShowOk(text);
    }
    Services().RequestHostRefresh();
    return true;
}
