// The WAV information module's chunk walk on any bytes: a status of the
// published set, facts only with status OK (a sample rate above 0), and a
// record that reads back as what was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "module_plugins/zt_wavefileinfo/WaveFileWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    const wave_info::WaveFacts facts = wave_info::ExamineWave(file);
    if (facts.status < wave_info::kOk || facts.status > wave_info::kReadFailed) std::abort();
    if (facts.status == wave_info::kOk && facts.sample_rate <= 0) std::abort();
    const wave_info::Record record = wave_info::MakeRecord("/some/where\\file.wav", facts);
    wave_info::RecordView view;
    if (!wave_info::ReadRecord(record.data(), record.size(), view) || view.status != facts.status ||
        view.name != "file.wav")
        std::abort();
    return 0;
}
