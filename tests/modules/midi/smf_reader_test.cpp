// The Standard MIDI File reader shared by the player and vnhost: numbers,
// layouts, events in place, and every kind of damage named.
#include <gtest/gtest.h>

#include <vector>

#include "modules/midi/StandardMidiFile.h"
#include "tests/modules/midi/SmfBytes.h"

using namespace smf_test;
using smf::Problem;

namespace {

// Each value is written, compared byte for byte and read back, so both directions are held to the
// same table. A number is cut into groups of seven bits, highest first, with the top bit set on
// every byte but the last: 2000 is 15 * 128 + 80, hence 0x8F 0x50.
TEST(SmfNumbers, VariableLengthQuantitiesBothWays)
{
    struct Case {
        uint32_t value;
        Bytes bytes;
    };
    // Neighbours such as 0x7F and 0x80, or 0x3FFF and 0x4000, sit on either side of the step to
    // one more byte. The last row is the largest value that four bytes can hold, 28 bits.
    const Case cases[] = {
        {0, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {2000, {0x8F, 0x50}},
        {500, {0x83, 0x74}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        uint8_t out[smf::kMaxVlqBytes];
        const int n = smf::WriteVlq(c.value, out);
        EXPECT_EQ(Bytes(out, out + n), c.bytes) << c.value;
        uint32_t back = 0;
        EXPECT_EQ(smf::ReadVlq(c.bytes.data(), c.bytes.data() + c.bytes.size(), back), n) << c.value;
        EXPECT_EQ(back, c.value);
    }
    // Five bytes are too long; a number cut short is not one.
    const Bytes five{0x81, 0x80, 0x80, 0x80, 0x00};
    // ReadVlq answers 0 for both inputs, so its result alone does not tell a number that is too
    // long from one cut short, while CheckTracks further down has to report them as two different
    // problems.
    uint32_t v = 0;
    EXPECT_EQ(smf::ReadVlq(five.data(), five.data() + five.size(), v), 0);
    const Bytes cut{0x81, 0x80};
    EXPECT_EQ(smf::ReadVlq(cut.data(), cut.data() + cut.size(), v), 0);
}

// A clear top bit makes the word a count of ticks per quarter note. A set one makes the high byte
// a negative frame rate in two's complement and the low byte the ticks per frame: in 0xE728, 0xE7
// is 231 - 256 = -25 and 0x28 is 40, which gives 25 * 40 = 1000 ticks a second.
TEST(SmfDivision, QuarterNotesAndSmpteRates)
{
    EXPECT_EQ(smf::Division{96}.TicksPerQuarter(), 96);
    EXPECT_TRUE(smf::Division{96}.IsValid());
    EXPECT_FALSE(smf::Division{0}.IsValid());
    const smf::Division ms{0xE728};  // the recorder's: 25 frames of 40 ticks
    EXPECT_TRUE(ms.IsSmpte());
    EXPECT_EQ(ms.FramesPerSecond(), 25);
    EXPECT_EQ(ms.TicksPerFrame(), 40);
    EXPECT_DOUBLE_EQ(ms.TicksPerSecond(), 1000.0);
    // 0xE3 is -29, the SMPTE code for 29.97 frames a second, so this rate is not a whole number.
    EXPECT_DOUBLE_EQ(smf::Division{0xE350}.TicksPerSecond(), 29.97 * 80);
    EXPECT_EQ(smf::Division{0xE250}.FramesPerSecond(), 30);
    EXPECT_EQ(smf::Division{0xE804}.FramesPerSecond(), 24);
    EXPECT_FALSE(smf::Division{0xE600}.IsValid());  // 26 frames a second
    EXPECT_FALSE(smf::Division{0xE700}.IsValid());  // no ticks a frame
}

TEST(SmfLayout, HeaderAndTracksOfAFormatOneFile)
{
    // The header chunk takes 8 + 8 = 16 bytes, so a reader that assumed six data bytes would look
    // for the first track two bytes too early. The XFIH chunk has to be stepped over by its length
    // and counted, not taken for a track.
    const Bytes file = File({Chunk("MThd", {0, 1, 0, 2, 0, 96, 0xAA, 0xBB}),  // 8 header bytes
                             Track({{0, Tempo(500000)}}), Chunk("XFIH", {1, 2, 3}), Track({{0, {0x90, 60, 100}}})});
    smf::Layout layout;
    ASSERT_EQ(smf::ReadLayout(file, layout), Problem::kNone);
    EXPECT_EQ(layout.format, 1);
    EXPECT_EQ(layout.track_count, 2);
    EXPECT_EQ(layout.division.word, 96);
    ASSERT_EQ(layout.tracks.size(), 2u);
    EXPECT_EQ(layout.unknown_chunks, 1);
    // begin and end are offsets into the file that frame the track's data only; the second 8 is
    // the track's own chunk header.
    EXPECT_EQ(layout.tracks[0].begin, 16u + 8u);
    EXPECT_EQ(layout.tracks[0].end - layout.tracks[0].begin, 11u);  // tempo 7, End of Track 4
}

TEST(SmfLayout, EveryDamageOfTheChunksIsNamed)
{
    struct Case {
        const char* what;
        Bytes file;
        Problem problem;
    };
    const Bytes track = Track({{0, {0x90, 60, 1}}});
    // The last byte goes but the chunk's length stays, so the track claims one byte more than the
    // file holds.
    Bytes cut_track = File({Header(0, 1, 96), track});
    cut_track.pop_back();
    // The two huge lengths also test the comparison with the file's end: an offset added to
    // 0xFFFFFFFF in 32 bits would wrap round to a small number and seem to fit.
    const Case cases[] = {
        {"empty", {}, Problem::kNotSmf},
        {"RIFF", File({Chunk("RIFF", {})}), Problem::kNotSmf},
        {"header length 5", File({Chunk("MThd", {0, 0, 0, 1, 0}), track}), Problem::kCutHeader},
        {"header cut", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, Problem::kCutHeader},
        {"header length beyond the file", File({Big32(0x4D546864), Big32(0x7FFFFFFF)}), Problem::kCutHeader},
        {"division 0", File({Header(0, 1, 0), track}), Problem::kBadDivision},
        {"SMPTE of 26 frames", File({Header(0, 1, 0xE628), track}), Problem::kBadDivision},
        {"no tracks", File({Header(0, 0, 96)}), Problem::kNoTracks},
        {"track cut", cut_track, Problem::kCutChunk},
        {"chunk header cut", File({Header(0, 1, 96), Bytes{'M', 'T', 'r'}}), Problem::kCutChunk},
        {"track length beyond the file", File({Header(0, 1, 96), Bytes{'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF}}),
         Problem::kCutChunk},
        {"fewer tracks than announced", File({Header(1, 3, 96), track, track}), Problem::kMissingTracks},
    };
    for (const Case& c : cases) {
        smf::Layout layout;
        EXPECT_EQ(smf::ReadLayout(c.file, layout), c.problem) << c.what;
        EXPECT_FALSE(smf::ProblemText(c.problem).empty());
    }
}

// Eight events go in and nine come out, because TrackData closes the data with an End of Track
// unless its second argument is false. Under running status an event leaves out its status byte
// and the reader supplies the last one: {62, 100} comes back with status 0x90.
TEST(SmfTrack, EventsInPlaceWithRunningStatus)
{
    const Bytes data = TrackData({
        {0, {0x90, 60, 100}},
        {10, {62, 100}},  // running status
        {0, {0xC1, 5}},   // one data byte
        {3, {7}},         // running program change
        {0, {0xF0, 0x04, 0x7E, 0x01, 0x02, 0xF7}},
        {1, {0xF7, 0x02, 0xF3, 0x01}},
        {2, {0xFF, 0x01, 0x02, 'h', 'i'}},
        {4, {0xE0, 0x00, 0x40}},
    });
    smf::TrackReader r(data.data(), data.data() + data.size());
    struct Want {
        uint32_t delta;
        smf::Event::Kind kind;
        uint8_t status;
        Bytes data;  // data bytes, or the payload
    };
    const Want want[] = {
        {0, smf::Event::kChannel, 0x90, {60, 100}},
        {10, smf::Event::kChannel, 0x90, {62, 100}},
        {0, smf::Event::kChannel, 0xC1, {5}},
        {3, smf::Event::kChannel, 0xC1, {7}},
        {0, smf::Event::kSysexData, 0xF0, {0x7E, 0x01, 0x02, 0xF7}},
        {1, smf::Event::kEscapeData, 0xF7, {0xF3, 0x01}},
        {2, smf::Event::kMetaData, 0xFF, {'h', 'i'}},
        {4, smf::Event::kChannel, 0xE0, {0x00, 0x40}},
        {0, smf::Event::kMetaData, 0xFF, {}},  // End of Track
    };
    // ReadDelta and ReadEvent must alternate, since a delta and an event's first byte cannot be
    // told apart by their value.
    for (const Want& w : want) {
        ASSERT_FALSE(r.AtEnd());
        uint32_t delta = 0;
        ASSERT_EQ(r.ReadDelta(delta), Problem::kNone);
        EXPECT_EQ(delta, w.delta);
        smf::Event e;
        ASSERT_EQ(r.ReadEvent(e), Problem::kNone);
        EXPECT_EQ(e.kind, w.kind);
        EXPECT_EQ(e.status, w.status);
        // Channel events carry their one or two bytes in data; a payload pointer, where set, gives
        // the bytes after the length field, so the sysex payload keeps its final 0xF7 but not the
        // 0xF0.
        const Bytes got =
            e.payload ? Bytes(e.payload, e.payload + e.payload_size) : Bytes(e.data, e.data + e.data_count);
        EXPECT_EQ(got, w.data);
    }
    EXPECT_TRUE(r.AtEnd());
}

TEST(SmfTrack, EndOfTrackEndsTheTrackAndMetaClearsRunningStatus)
{
    // A complete note follows the End of Track, and AtEnd must turn true before it although bytes
    // remain: two events are counted, not three.
    const Bytes after_eot = TrackData({{0, {0x90, 60, 1}}, {0, {0xFF, 0x2F, 0x00}}, {0, {0x90, 61, 1}}}, false);
    smf::TrackReader r(after_eot.data(), after_eot.data() + after_eot.size());
    int events = 0;
    while (!r.AtEnd()) {
        uint32_t d;
        smf::Event e;
        ASSERT_EQ(r.ReadDelta(d), Problem::kNone);
        ASSERT_EQ(r.ReadEvent(e), Problem::kNone);
        ++events;
    }
    EXPECT_EQ(events, 2);
    // The empty text event between the notes cancels the running status. Without that, {61, 1}
    // would pass for another note on; its delta still reads well, and only ReadEvent fails.
    const Bytes data = TrackData({{0, {0x90, 60, 1}}, {0, {0xFF, 0x01, 0x00}}, {0, {61, 1}}});
    smf::TrackReader s(data.data(), data.data() + data.size());
    uint32_t d;
    smf::Event e;
    ASSERT_EQ(s.ReadDelta(d), Problem::kNone);
    ASSERT_EQ(s.ReadEvent(e), Problem::kNone);
    ASSERT_EQ(s.ReadDelta(d), Problem::kNone);
    ASSERT_EQ(s.ReadEvent(e), Problem::kNone);
    ASSERT_EQ(s.ReadDelta(d), Problem::kNone);
    EXPECT_EQ(s.ReadEvent(e), Problem::kNoRunningStatus);
}

TEST(SmfTrack, EveryDamageOfAnEventIsNamed)
{
    struct Case {
        const char* what;
        Bytes track;
        Problem problem;
    };
    // Most rows are raw bytes with no End of Track added, so that the data stops exactly at the
    // damage.
    const Case cases[] = {
        {"data byte first", TrackData({{0, {60, 100}}}), Problem::kNoRunningStatus},
        {"five-byte delta", Bytes{0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1}, Problem::kLongNumber},
        {"delta cut", Bytes{0x00, 0x90, 60, 1, 0x81}, Problem::kCutEvent},
        {"note cut", Bytes{0x00, 0x90, 60}, Problem::kCutEvent},
        {"status in data", Bytes{0x00, 0x90, 60, 0x90}, Problem::kStatusInData},
        {"sysex beyond the track", Bytes{0x00, 0xF0, 0x10, 0x01}, Problem::kCutEvent},
        {"sysex length too long", Bytes{0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, Problem::kLongNumber},
        {"meta beyond the track", Bytes{0x00, 0xFF, 0x51, 0x03, 0x07}, Problem::kCutEvent},
        {"meta type cut", Bytes{0x00, 0xFF}, Problem::kCutEvent},
        {"delta with no event", Bytes{0x00, 0x90, 60, 1, 0x10}, Problem::kCutEvent},
    };
    for (const Case& c : cases) {
        const Bytes file = File({Header(0, 1, 96), Chunk("MTrk", c.track)});
        smf::Layout layout;
        // The chunks themselves must be whole, so that the problem found next can only come from
        // the events.
        ASSERT_EQ(smf::ReadLayout(file, layout), Problem::kNone) << c.what;
        EXPECT_EQ(smf::CheckTracks(file, layout), c.problem) << c.what;
    }
}

// The result is the latest tick of all tracks, not their sum or the last track's end: the first
// ends at 0 + 500 = 500, the second at 10 + 90 = 100.
TEST(SmfTrack, CheckTracksGivesTheLastTick)
{
    const Bytes file = File({Header(1, 2, 96), Track({{0, Tempo(500000)}, {500, Tempo(600000)}}),
                             Track({{10, {0x90, 60, 1}}, {90, {0x80, 60, 0}}})});
    smf::Layout layout;
    ASSERT_EQ(smf::ReadLayout(file, layout), Problem::kNone);
    uint64_t last = 0;
    EXPECT_EQ(smf::CheckTracks(file, layout, &last), Problem::kNone);
    EXPECT_EQ(last, 500u);
}

}  // namespace
