// A window with the clip control playing one clip on the real toolkit, for
// the end-to-end test of the control (tests/e2e/vb_clip.sh): the control sits
// where the comparison grid has it, 321 x 241 at (240, 88) of a 566 x 427
// window, opens the clip named on the command line and plays it. After the
// given number of seconds the program prints the processor time it used per
// second of play and ends.
//
//   e2e_launcher_clipplay <clip> <seconds>
#include "vb/fltk/fltk_toolkit.h"
#include "vb/vb.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class ClipPlayer : public vb::Form {
public:
    ClipPlayer(std::string clip, int seconds) : Form("ClipPlayer"), clip_(std::move(clip))
    {
        Caption = "Korrin Vireo Demo";
        ClientWidth = 566;
        ClientHeight = 427;
        BorderStyle = vb::vbFixedSingle;
        MaxButton = false;
        StartUpPosition = vb::vbStartUpScreen;
        Label1.Caption = "Clip";
        EndTimer.Interval = seconds * 1000;
        EndTimer.Tick = &ClipPlayer::EndTimer_Timer;
    }

    void Form_Load() override
    {
        anmAVI.Open(clip_);
        anmAVI.Play();
        startCpu_ = CpuSeconds();
        startWall_ = std::chrono::steady_clock::now();
        Say("playing " + std::to_string(anmAVI.Frame().Width()) + "x" + std::to_string(anmAVI.Frame().Height()) +
            " every " + std::to_string(anmAVI.FramePeriod().count()) + " us");
    }

    void EndTimer_Timer()
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - startWall_).count();
        const double cpu = CpuSeconds() - startCpu_;
        char line[160];
        std::snprintf(line, sizeof line, "played %.2f s (%lld repeats), %.1f%% of one core", wall,
                      static_cast<long long>(anmAVI.Repeats()), 100.0 * cpu / wall);
        Say(line);
        Unload();
    }

    vb::Label Label1{*this, "Label1", vb::Px(8, 8, 200, 20)};
    vb::Animation anmAVI{*this, "anmAVI", vb::Px(240, 88, 321, 241)};
    vb::Timer EndTimer{*this, "EndTimer"};

private:
    std::string clip_;
    double startCpu_ = 0;
    std::chrono::steady_clock::time_point startWall_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <clip> <seconds>\n", argv[0]);
        return 2;
    }
    vb::FltkToolkit toolkit;
    vb::UseClipLibrary(vb::DecoderLibrary());
    const int code = vb::Run<ClipPlayer>(std::string(argv[1]), std::atoi(argv[2]));
    Say("ended");
    return code;
}
