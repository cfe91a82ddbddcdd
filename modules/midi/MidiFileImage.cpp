/*
 * Turns a file name or a block of bytes into an image for the player, with problems recorded as
 * messages in the image. LoadMidiFileImage reads the file and passes its bytes to
 * MidiFileImageFromBytes, which reads the layout and checks the tracks only when that went well.
 * The playable flag is set at the very end of that path, so each earlier return leaves an image
 * that plays nothing.
 */
#include "modules/midi/MidiFileImage.h"

#include <exception>

#include "engine/EngineHost.h"
#include "platform/mfc/CFile.h"
#include "platform/text/CString.h"

namespace {

constexpr std::u16string_view kCannotLoad =
    u"Cannot Find/Load this file.  Check your Audio Preferences MIDI path setting: ";
constexpr std::u16string_view kUnknownChunk = u"We've hit (and skipped over) an UNKNOWN CHUNK\n";
constexpr std::u16string_view kTooLarge = u"This MIDI file is too large to play: ";
constexpr std::u16string_view kTooManyTracks = u"Only the first 50 tracks of this MIDI file are played: ";

void Say(MidiFileImage& image, std::u16string_view title, std::u16string_view text, std::u16string_view name = {})
{
    std::u16string line(title);
    line += u" : ";
    line += text;
    line += name;
    image.messages.push_back(std::move(line));
}

}  // namespace

std::unique_ptr<MidiFileImage> MidiFileImageFromBytes(std::vector<uint8_t> bytes, std::u16string_view name,
                                                      std::u16string_view title)
{
    auto image = std::make_unique<MidiFileImage>();
    image->name = std::u16string(name);
    image->bytes = std::move(bytes);
    // Taken after the move, so that it views the bytes the image owns.
    const std::span<const uint8_t> file(image->bytes);
    smf::Problem p = smf::ReadLayout(file, image->layout);
    if (p == smf::Problem::kNotSmf) {
        Say(*image, title, smf::ProblemText(p));
        // Only this problem sets halt; other damage just leaves the image unplayable.
        image->halt = true;
        return image;
    }
    if (p == smf::Problem::kNone) p = smf::CheckTracks(file, image->layout, &image->last_tick);
    // One message for a damaged file: what is wrong with it.
    if (p != smf::Problem::kNone) {
        std::u16string text(smf::ProblemText(p));
        text += u": ";
        Say(*image, title, text, name);
        return image;
    }
    if (image->layout.unknown_chunks > 0) Say(*image, title, kUnknownChunk);
    // A file of exactly 50 tracks gives no message; one of 51 gives it and is still playable.
    if (image->layout.tracks.size() > MidiFileImage::kMaxTracks) Say(*image, title, kTooManyTracks, name);
    image->playable = true;
    return image;
}

std::unique_ptr<MidiFileImage> LoadMidiFileImage(EngineHost* host, std::u16string_view name, std::u16string_view title)
{
    try {
        if (name.empty()) {
            auto image = std::make_unique<MidiFileImage>();
            return image;
        }
        // Without a host the file stays null and is reported like one that could not be opened.
        std::unique_ptr<CFile> file = host ? host->OpenReadFile(CString(name), CString(u"mid")) : nullptr;
        std::vector<uint8_t> bytes;
        bool read = false;
        bool too_large = false;
        if (file) {
            try {
                const uint64_t length = file->GetLength();
                // Tested before the resize, so an oversized file is never given memory. A length
                // of exactly 16777216 bytes is still accepted.
                if (length > MidiFileImage::kMaxBytes) {
                    too_large = true;
                } else {
                    bytes.resize(static_cast<size_t>(length));
                    size_t got = 0;
                    while (got < bytes.size()) {
                        const unsigned n = file->Read(bytes.data() + got, static_cast<unsigned>(bytes.size() - got));
                        // The file can end before its stated length; the resize below then cuts
                        // off the part that was not filled.
                        if (n == 0) break;
                        got += n;
                    }
                    bytes.resize(got);
                    read = true;
                }
            } catch (const std::exception&) {
                // Also reached when the buffer cannot be allocated, so that too ends in the
                // message below and not in a null result.
                read = false;
            }
        }
        if (!read) {
            auto image = std::make_unique<MidiFileImage>();
            image->name = std::u16string(name);
            Say(*image, title, too_large ? kTooLarge : kCannotLoad, name);
            return image;
        }
        return MidiFileImageFromBytes(std::move(bytes), name, title);
    } catch (const std::exception&) {
        // Out of memory while reading: the player plays nothing.
        return nullptr;
    }
}
