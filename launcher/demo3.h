// Demo3: the live 3D positioning demonstration, opened by "Run Demo&3" only
// when the sound service started.
//
// One to four looping sources, each a static DirectSound buffer with 3D
// control, circle the listener. Two rows of four buttons choose the set: the
// hardware row asks for buffers in the card's 3D voices, the software row for
// the host-based emulation, and the digit is the number of sources. A press
// stops whatever plays, loads that many sources, labels each button by where
// its source landed ("HW" or "SW") and starts them; a second press on the same
// button stops them. Mute, volume, rotation, 3D or stereo, the circle's axis,
// radius and plane, and speakers or headphones apply to whatever set plays.
//
// The playing set's size is the window's Tag ("0" to "4"); every procedure
// that works on the set takes sources 1 to n in order and touches a source
// only when it loaded (LoadStatus above 0). Two more buttons start the
// performance test and either "flip3d" or the first game demo.
#pragma once

#include "ds/dsound.h"
#include "vb/vb.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The window's per-source arrays, indexed 1 to 4 like the sources; an index
// outside raises 9.
template <class T>
class SourceArray {
public:
    T& operator()(int i)
    {
        if (i < 1 || i > 4)
            vb::Raise(vb::err::SubscriptOutOfRange);
        return items_[static_cast<size_t>(i - 1)];
    }
    const T& operator()(int i) const { return const_cast<SourceArray&>(*this)(i); }

private:
    std::array<T, 4> items_{};
};

class Demo3 : public vb::Form {
public:
    Demo3();

    void Form_Load() override;
    void Form_Unload(int& Cancel) override { form_unload(Cancel); }
    void form_unload(int& Cancel);

    // The source-set buttons: the hardware row, then the software row.
    void cmdHW1_Click();
    void cmdHW2_Click();
    void cmdHW3_Click();
    void cmdHW4_Click();
    void cmdSW1_Click();
    void cmdSW2_Click();
    void cmdSW3_Click();
    void cmdSW4_Click();
    void cmdApp3_Click();
    void cmdApp4_Click();
    void cmdMain_Click();
    void cmdExit_Click();

    // The engine's controls.
    void cmd3D_Click();
    void Option1_Click();
    void Option2_Click();
    void cmdAxis_Click();
    void cmdMute_Click();
    void cmdMove_Click();
    void MoveTimer_Timer();
    void Radius_HScroll_Change();
    void VScroll1_Change();
    void volScroll_Change();

    // The engine's procedures.
    void LoadSource(const std::string& FileName, std::shared_ptr<ds::IDirectSoundBuffer>& SourceBuffer,
                    std::shared_ptr<ds::IDirectSound3DBuffer>& SourceBuffer3D, int32_t Location,
                    int16_t& SourceStatus);
    void StartSources();
    void StopSources();
    void SetSourceMode(int32_t Mode);
    void SetSourceVolume(int16_t Level);
    void UpdatePositions();
    static void CirclePoint(float& X, float& Z, int16_t Angle, int32_t Radius);

    // --- The form's data, set to its start values by Form_Load.
    SourceArray<std::shared_ptr<ds::IDirectSoundBuffer>> Buffer;
    SourceArray<std::shared_ptr<ds::IDirectSound3DBuffer>> Buffer3D;
    // The last load of each source: 0 not loaded, 1 hardware, 2 software,
    // below 0 failed. Loaded means above 0.
    SourceArray<int16_t> LoadStatus;
    // Each source's point on its circle, in the circle's own coordinates.
    SourceArray<float> CircleX;
    SourceArray<float> CircleZ;
    // Each source's place on its circle in steps of 1/128 turn.
    SourceArray<int16_t> Angle;
    // The row's extra attenuation in hundredths of a decibel: 0 hardware,
    // 700 software.
    int16_t VolumeOffset = 0;
    // The axis the circles turn about: 1 "Y", 2 "X", 3 "Z".
    int32_t CircleAxis = 1;
    // Whether Label8 shows the primary format; nothing sets it.
    bool ShowFormatLabel = false;

    // --- The controls. Labels first; then the rest in the keyboard's order.
    vb::Label Label1{*this, "Label1", vb::Px(75, 0, 417, 49)};
    vb::Label Label4{*this, "Label4", vb::Px(79, 56, 409, 17)};
    vb::Label Label2{*this, "Label2", vb::Px(8, 80, 105, 49)};
    vb::Label Label9{*this, "Label9", vb::Px(130, 124, 57, 17)};
    vb::Label Label12{*this, "Label12", vb::Px(212, 124, 57, 17)};
    vb::Label Label14{*this, "Label14", vb::Px(294, 124, 57, 17)};
    vb::Label Label17{*this, "Label17", vb::Px(376, 124, 57, 17)};
    vb::Label Label3{*this, "Label3", vb::Px(8, 152, 105, 49)};
    vb::Label Label8{*this, "Label8", vb::Px(160, 192, 249, 17)};
    vb::Label Label5{*this, "Label5", vb::Px(152, 320, 113, 17)};
    vb::Label Label7{*this, "Label7", vb::Px(312, 320, 97, 17)};
    vb::Label Label6{*this, "Label6", vb::Px(420, 320, 121, 17)};

    vb::CommandButton cmdHW1{*this, "cmdHW1", vb::Px(136, 80, 44, 33)};
    vb::CommandButton cmdHW2{*this, "cmdHW2", vb::Px(219, 80, 44, 33)};
    vb::CommandButton cmdHW3{*this, "cmdHW3", vb::Px(301, 80, 44, 33)};
    vb::CommandButton cmdHW4{*this, "cmdHW4", vb::Px(384, 80, 44, 33)};
    vb::CommandButton cmdSW1{*this, "cmdSW1", vb::Px(136, 152, 44, 33)};
    vb::CommandButton cmdSW2{*this, "cmdSW2", vb::Px(219, 152, 44, 33)};
    vb::CommandButton cmdSW3{*this, "cmdSW3", vb::Px(301, 152, 44, 33)};
    vb::CommandButton cmdSW4{*this, "cmdSW4", vb::Px(384, 152, 44, 33)};
    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    vb::CommandButton cmdApp3{*this, "cmdApp3", vb::Px(112, 360, 145, 57)};
    vb::CommandButton cmdApp4{*this, "cmdApp4", vb::Px(304, 360, 145, 57)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};
    vb::CommandButton cmdMove{*this, "cmdMove", vb::Px(251, 224, 65, 41)};
    vb::CommandButton cmdMute{*this, "cmdMute", vb::Px(56, 224, 65, 41)};
    vb::CommandButton cmd3D{*this, "cmd3D", vb::Px(56, 288, 65, 41)};
    vb::VScrollBar volScroll{*this, "volScroll", vb::Px(200, 224, 17, 97)};
    vb::HScrollBar Radius_HScroll{*this, "Radius_HScroll", vb::Px(428, 304, 105, 17)};
    vb::VScrollBar VScroll1{*this, "VScroll1", vb::Px(352, 224, 17, 97)};
    vb::OptionButton Option1{*this, "Option1", vb::Px(448, 112, 113, 20)};
    vb::OptionButton Option2{*this, "Option2", vb::Px(448, 136, 113, 20)};
    vb::CommandButton cmdAxis{*this, "cmdAxis", vb::Px(448, 224, 65, 41)};
    vb::Timer MoveTimer{*this, "MoveTimer"};

    // The two rows of source-set buttons.
    enum class Row { Hardware, Software };
    vb::CommandButton& SourceButton(Row row, int i);

private:
    // The template of the eight source-set buttons: the pressed button of a
    // row standing for n sources.
    void SourceSetClick(Row row, int n);
    // The size of the playing set, from the window's Tag.
    int SetSize() const;
    // The coordinate label of source i.
    vb::Label& CoordinateLabel(int i);
};

// Format(value, "0.0") of a Single: one decimal, rounded half away from zero
// on the number as it displays, a negative value keeping its sign even when
// it rounds to zero ("-0.0"). Infinities and NaN read "Inf", "-Inf" and "NaN".
std::string FormatOneDecimal(float value);
