// Loads wave files as the 3D demonstration does (hardware row: location
// flag 4 plus 3D control), through LoadWaveBuffer on the recording sound
// backend or on OpenAL Soft's loopback device, and prints for each file its
// size, the loader's result, the format record and buffer size it asked for,
// and any message box or error that reached the caller. With --play, a file
// that loaded is played for half a second on the loopback device and its
// output level printed.
//
//   e2e_launcher_waveload [--openal] [--play] [--software] file.wav ...
#include "module1.h"

#include "ds/backend.h"
#include "ds/openal/backend.h"
#include "ds/recording.h"
#include "vb/headless.h"
#include "vb/vb.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    bool openal = false;
    bool play = false;
    int32_t flags = 4 + 16;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--openal")
            openal = true;
        else if (arg == "--play")
            openal = play = true;
        else if (arg == "--software")
            flags = 8 + 16;
        else
            files.push_back(arg);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--openal] [--play] [--software] file.wav ...\n", argv[0]);
        return 2;
    }

    std::shared_ptr<ds::RecordingBackend> recording;
    if (openal) {
        ds::InstallBackend(ds::openal::MakeLoopbackBackend());
    } else {
        recording = std::make_shared<ds::RecordingBackend>();
        ds::InstallBackend(recording);
    }
    if (ds::FAILED(ds::DirectSoundCreate(nullptr, gDirectSound, nullptr))) {
        std::fprintf(stderr, "no sound device\n");
        return 1;
    }
    gDirectSound->SetCooperativeLevel(1, ds::DSSCL_PRIORITY);
    int failures = 0;
    for (const std::string& file : files) {
        vb::HeadlessToolkit tk;
        std::shared_ptr<ds::IDirectSoundBuffer> buffer;
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        std::printf("%s (%lld bytes): ", file.c_str(), ec ? -1LL : static_cast<long long>(size));
        try {
            const std::optional<int16_t> result = LoadWaveBuffer(file, buffer, flags);
            if (result)
                std::printf("result %d", *result);
            else
                std::printf("result empty");
            if (!result || *result < 1)
                ++failures;
        } catch (const vb::Error& e) {
            std::printf("error %d %s", e.Number, e.Description.c_str());
            ++failures;
        }
        if (buffer) {
            ds::WAVEFORMATEX f{};
            ds::DWORD written = 0;
            buffer->GetFormat(&f, sizeof f, &written);
            std::printf(", format {%u, %u, %u, %u, %u, %u, %u}", f.wFormatTag, f.nChannels, f.nSamplesPerSec,
                        f.nAvgBytesPerSec, f.nBlockAlign, f.wBitsPerSample, f.cbSize);
        }
        if (recording && recording->BufferCount() > 0 && buffer)
            std::printf(", %zu bytes of samples", recording->Buffer(recording->BufferCount()).contents.size());
        for (const auto& box : tk.MessageBoxes())
            std::printf(", message \"%s\"", box.Text.c_str());
        std::printf("\n");

        if (play && buffer && tk.MessageBoxes().empty()) {
            buffer->Play(0, 0, ds::DSBPLAY_LOOPING);
            std::vector<float> mix;
            ds::openal::RenderLoopback(22050, mix);
            double left = 0, right = 0;
            for (size_t i = 0; i + 1 < mix.size(); i += 2) {
                left += double(mix[i]) * mix[i];
                right += double(mix[i + 1]) * mix[i + 1];
            }
            left = std::sqrt(left / (mix.size() / 2));
            right = std::sqrt(right / (mix.size() / 2));
            std::printf("    played half a second: left RMS %.4f, right RMS %.4f\n", left, right);
            buffer->Stop();
        }
    }
    gDirectSound = nullptr;
    ds::InstallBackend(nullptr);
    return failures == 0 ? 0 : 1;
}
