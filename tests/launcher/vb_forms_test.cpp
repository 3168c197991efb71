/*
 * Drives the VB-style form and control layer through the headless toolkit, which plays the user
 * with calls such as Click, CloseBox, PressEnter and AdvanceClock; each call reports whether the
 * input was accepted. The navigation tests start a hub form that hides itself, shows a demo form
 * modally and then shows itself again. OnModal registers a handler that runs while the next modal
 * form of that type is open, and a Trace vector records the order of load, unload and click
 * events. The panel tests cover option groups, scroll bars, property checks, access keys, timers
 * on a virtual clock, fonts, tab order and z-order.
 */
#include "vb/headless.h"
#include "vb/vb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// ------------------------------------------------------------ test windows

// A demo window in the launcher's shape: "&Main" closes it, "&Exit" closes
// it and the hub, then ends the program. "Chart" opens a chart modally over
// it.
class Demo : public vb::Form {
public:
    // Click takes either a member function pointer or a lambda. The counter alive rises here and
    // falls in the destructor, so tests can check that each demo window is destroyed when it
    // closes.
    explicit Demo(Trace& trace) : Form("Demo"), trace_(trace)
    {
        Caption = "Korrin Vireo Demo";
        cmdMain.Caption = "&Main";
        cmdMain.Click = &Demo::cmdMain_Click;
        cmdExit.Caption = "&Exit";
        cmdExit.Click = &Demo::cmdExit_Click;
        cmdChart.Click = &Demo::cmdChart_Click;
        cmdWork.Click = [this] { trace_.push_back("Demo.cmdWork_Click"); };
        ++alive;
    }
    ~Demo() override { --alive; }

    void Form_Load() override
    {
        trace_.push_back("Demo.Form_Load");
        // With failLoad set, error 53 is raised out of Form_Load. The tests expect the window then
        // never to open and the object to be destroyed.
        if (failLoad)
            vb::Raise(53);
    }
    void Form_Unload(int& Cancel) override
    {
        trace_.push_back("Demo.Form_Unload");
        // A nonzero Cancel keeps the form loaded and visible.
        Cancel = cancelUnload;
    }
    void cmdMain_Click() { Unload(); }
    void cmdExit_Click();
    void cmdChart_Click();

    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    vb::CommandButton cmdChart{*this, "cmdChart", vb::Px(100, 360, 57, 57)};
    vb::CommandButton cmdWork{*this, "cmdWork", vb::Px(200, 360, 57, 57)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};

    // These are static, so every Demo the toolkit creates shares them and a test can set them
    // before the window exists.
    static inline int alive = 0;
    static inline bool failLoad = false;
    int cancelUnload = 0;

private:
    Trace& trace_;
};

class Chart : public vb::Form {
public:
    explicit Chart(Trace& trace) : Form("Chart"), trace_(trace)
    {
        // Clicking the picture unloads the chart, which ends its modal show.
        Image1.Click = [this] { Unload(); };
    }
    void Form_Load() override { trace_.push_back("Chart.Form_Load"); }
    void Form_Unload(int&) override { trace_.push_back("Chart.Form_Unload"); }

    vb::Image Image1{*this, "Image1", vb::Px(12, 8, 540, 415)};

private:
    Trace& trace_;
};

void Demo::cmdChart_Click()
{
    trace_.push_back("Demo.cmdChart_Click");
    // ResumeNext runs the modal show so that an error from it does not leave this handler. The
    // trace line after it is written only once the chart has closed, as ModalFormsNest expects.
    vb::ResumeNext([&] { vb::ShowModal<Chart>(trace_); });
    trace_.push_back("Demo.cmdChart_Click resumed");
}

// The hub: a demo button hides it, shows the demo modally, then comes back.
class Hub : public vb::Form {
public:
    explicit Hub(Trace& trace) : Form("Hub"), trace_(trace)
    {
        Caption = "Korrin Vireo Demo";
        cmdDemo.Caption = "Run Demo&1";
        cmdDemo.Click = &Hub::cmdDemo_Click;
        cmdExit.Caption = "&Exit";
        cmdExit.Click = [this] {
            Unload();
            vb::End();
        };
        cmdOther.Caption = "&Other";
        cmdOther.Click = [this] { trace_.push_back("Hub.cmdOther_Click"); };
    }
    void Form_Load() override
    {
        trace_.push_back("Hub.Form_Load");
        // Showing from Form_Load leaves the startup form visible once Start returns.
        Show();
    }
    void Form_Unload(int&) override { trace_.push_back("Hub.Form_Unload"); }

    void cmdDemo_Click()
    {
        // The steps run in order under SkipMode. The tests expect a failed demo load to let the
        // later steps run. End inside the demo skips them, so the hub neither records 'Hub
        // resumed' nor shows again.
        vb::SkipMode skip;
        skip.Step([&] { Hide(); });
        skip.Step([&] { vb::ShowModal<Demo>(trace_); });
        skip.Step([&] { trace_.push_back("Hub resumed"); });
        skip.Step([&] { Show(); });
    }

    vb::CommandButton cmdDemo{*this, "cmdDemo", vb::Px(78, 56, 410, 50)};
    vb::CommandButton cmdOther{*this, "cmdOther", vb::Px(78, 136, 410, 50)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};

private:
    Trace& trace_;
};

void Demo::cmdExit_Click()
{
    // The demo unloads first. Then the hub is unloaded, found through LoadedForm, which raises 91
    // when none is loaded. End follows, and the trace shows the two unload events in that order.
    Unload();
    vb::Unload(vb::LoadedForm<Hub>());
    vb::End();
}

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Demo::failLoad = false;
        // Start creates and loads the hub as the startup form. failLoad is cleared first because a
        // test that sets it could fail before resetting it.
        hub = &tk.Start<Hub>(trace);
    }
    vb::HeadlessToolkit tk;
    Trace trace;
    Hub* hub = nullptr;
};

// ------------------------------------------------------------ lifecycle

TEST_F(NavigationTest, TheStartupFormLoadsOnceAndIsShown)
{
    EXPECT_EQ(trace, (Trace{"Hub.Form_Load"}));
    EXPECT_TRUE(hub->IsLoaded());
    EXPECT_TRUE(hub->Visible);
    EXPECT_NE(hub->hWnd(), 0);
    // Load and Show on a form already loaded and shown do nothing more, and Form_Load does not run
    // again.
    hub->Load();
    hub->Show();
    EXPECT_EQ(trace.size(), 1u) << "Load runs Form_Load once";
    EXPECT_EQ(vb::Forms(), (std::vector<vb::Form*>{hub}));
}

TEST_F(NavigationTest, ModalShowSuspendsTheCallerUntilTheFormCloses)
{
    bool hubTookInput = true;
    bool otherClickAccepted = true;
    // The handler runs while the demo is the top modal form, so input to the hub must be refused.
    // Clicking cmdMain unloads the demo before the handler returns, which lets the hub's click
    // handler go on.
    tk.OnModal<Demo>([&](Demo& demo) {
        EXPECT_EQ(vb::TopModalForm(), &demo);
        EXPECT_FALSE(hub->Visible) << "the hub hides before the demo shows";
        hubTookInput = hub->TakesInput();
        otherClickAccepted = tk.Click(hub->cmdOther);
        EXPECT_TRUE(tk.Click(demo.cmdWork));
        EXPECT_TRUE(tk.Click(demo.cmdMain));
        EXPECT_FALSE(demo.IsLoaded());
        EXPECT_EQ(trace.back(), "Demo.Form_Unload") << "the hub's handler resumes once the modal loop returns";
    });
    ASSERT_TRUE(tk.Click(hub->cmdDemo));
    EXPECT_FALSE(hubTookInput);
    EXPECT_FALSE(otherClickAccepted);
    // cmdOther never reaches the trace because the hub takes no input while the demo is modal over
    // it.
    EXPECT_EQ(trace, (Trace{"Hub.Form_Load", "Demo.Form_Load", "Demo.cmdWork_Click", "Demo.Form_Unload",
                            "Hub resumed"}));
    EXPECT_TRUE(hub->Visible);
    EXPECT_TRUE(hub->TakesInput());
    EXPECT_EQ(Demo::alive, 0) << "the demo window is destroyed when it closes";
    EXPECT_EQ(vb::TopModalForm(), nullptr);
    EXPECT_FALSE(tk.Ended());
}

TEST_F(NavigationTest, EachVisitLoadsAFreshWindow)
{
    std::vector<const Demo*> seen;
    // Each visit writes a Tag on the demo and checks that the next visit finds it empty, which
    // shows that each ShowModal constructs a new Demo.
    for (int visit = 0; visit < 2; ++visit) {
        tk.OnModal<Demo>([&](Demo& demo) {
            EXPECT_EQ(demo.cmdWork.Tag, "") << "nothing of the earlier visit survives";
            demo.cmdWork.Tag = "1";
            seen.push_back(&demo);
            tk.Click(demo.cmdMain);
        });
        ASSERT_TRUE(tk.Click(hub->cmdDemo));
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(Demo::alive, 0);
}

TEST_F(NavigationTest, ExitInsideTheModalFormEndsWithoutResumingTheCaller)
{
    tk.OnModal<Demo>([&](Demo& demo) { EXPECT_TRUE(tk.Click(demo.cmdExit)); });
    ASSERT_TRUE(tk.Click(hub->cmdDemo));
    // No 'Hub resumed' entry appears, because End inside the modal form stops the hub's handler.
    // After End every click is refused.
    EXPECT_EQ(trace, (Trace{"Hub.Form_Load", "Demo.Form_Load", "Demo.Form_Unload", "Hub.Form_Unload"}));
    EXPECT_TRUE(tk.Ended());
    EXPECT_FALSE(hub->IsLoaded());
    EXPECT_EQ(Demo::alive, 0);
    EXPECT_FALSE(tk.Click(hub->cmdOther));
}

TEST_F(NavigationTest, TheCloseBoxUnloadsLikeMain)
{
    // The close box runs the same unload path as cmdMain, so the hub resumes and shows again.
    tk.OnModal<Demo>([&](Demo& demo) { EXPECT_TRUE(tk.CloseBox(demo)); });
    ASSERT_TRUE(tk.Click(hub->cmdDemo));
    EXPECT_EQ(trace.back(), "Hub resumed");
    EXPECT_TRUE(hub->Visible);
}

TEST_F(NavigationTest, EscapeClosesNothing)
{
    tk.OnModal<Demo>([&](Demo& demo) {
        // The key is accepted but nothing closes. The handler then unloads the demo itself so the
        // modal show can return.
        EXPECT_TRUE(tk.PressEscape(demo));
        EXPECT_TRUE(demo.IsLoaded());
        EXPECT_TRUE(demo.Visible);
        tk.Click(demo.cmdMain);
    });
    ASSERT_TRUE(tk.Click(hub->cmdDemo));
}

TEST_F(NavigationTest, ClosingTheStartupFormEndsTheProgramWhenNoFormIsLeft)
{
    // With the hub as the only form, closing it ends the program.
    ASSERT_TRUE(tk.CloseBox(*hub));
    EXPECT_EQ(trace.back(), "Hub.Form_Unload");
    EXPECT_FALSE(hub->IsLoaded());
    EXPECT_TRUE(tk.Ended());
}

TEST_F(NavigationTest, ModalFormsNest)
{
    bool demoTookInput = true;
    // The chart's handler is registered from inside the demo's handler, so it is in place when
    // cmdChart opens the chart over the demo. While the chart is on top, the demo refuses input
    // but stays visible.
    tk.OnModal<Demo>([&](Demo& demo) {
        tk.OnModal<Chart>([&](Chart& chart) {
            EXPECT_EQ(vb::TopModalForm(), &chart);
            demoTookInput = tk.Click(demo.cmdWork);
            EXPECT_TRUE(demo.Visible) << "the chart opens over the demo without hiding it";
            EXPECT_TRUE(tk.Click(chart.Image1));
        });
        EXPECT_TRUE(tk.Click(demo.cmdChart));
        EXPECT_EQ(vb::TopModalForm(), &demo);
        EXPECT_TRUE(tk.Click(demo.cmdMain));
    });
    ASSERT_TRUE(tk.Click(hub->cmdDemo));
    EXPECT_FALSE(demoTookInput);
    EXPECT_EQ(trace, (Trace{"Hub.Form_Load", "Demo.Form_Load", "Demo.cmdChart_Click", "Chart.Form_Load",
                            "Chart.Form_Unload", "Demo.cmdChart_Click resumed", "Demo.Form_Unload", "Hub resumed"}));
}

TEST_F(NavigationTest, ACancelledUnloadKeepsTheForm)
{
    tk.OnModal<Demo>([&](Demo& demo) {
        // The first cmdMain click is cancelled by Form_Unload. The second, with Cancel cleared,
        // unloads the demo, and only then can the hub resume.
        demo.cancelUnload = 1;
        EXPECT_TRUE(tk.Click(demo.cmdMain));
        EXPECT_TRUE(demo.IsLoaded());
        EXPECT_TRUE(demo.Visible);
        EXPECT_EQ(trace.back(), "Demo.Form_Unload");
        demo.cancelUnload = 0;
        EXPECT_TRUE(tk.Click(demo.cmdMain));
        EXPECT_FALSE(demo.IsLoaded());
    });
    ASSERT_TRUE(tk.Click(hub->cmdDemo));
    EXPECT_EQ(trace.back(), "Hub resumed");
}

TEST_F(NavigationTest, AFailedLoadNeverOpensTheWindowAndTheCallerGoesOn)
{
    // No handler is registered. Because the load fails before any modal loop, ShowModal does not
    // ask for one, PendingModalHandlers stays 0, and Err still holds 53 after the hub goes on.
    Demo::failLoad = true;
    ASSERT_TRUE(tk.Click(hub->cmdDemo));
    EXPECT_EQ(trace, (Trace{"Hub.Form_Load", "Demo.Form_Load", "Hub resumed"}));
    EXPECT_EQ(vb::Err.Number, 53);
    EXPECT_EQ(tk.PendingModalHandlers(), 0u);
    EXPECT_TRUE(hub->Visible);
    EXPECT_EQ(Demo::alive, 0);
    Demo::failLoad = false;
}

TEST_F(NavigationTest, AModalFormWithoutAHandlerOrLeftOpenIsAScriptError)
{
    // The first show has no handler. The second has a handler for any form type, but it returns
    // with the chart still open. Both raise HeadlessScriptError and leave no modal form behind.
    EXPECT_THROW(vb::ShowModal<Chart>(trace), vb::HeadlessScriptError);
    tk.OnModal([](vb::Form&) {});
    EXPECT_THROW(vb::ShowModal<Chart>(trace), vb::HeadlessScriptError);
    EXPECT_EQ(vb::TopModalForm(), nullptr);
}

TEST_F(NavigationTest, ShowRaisesForAModalShowOfAShownFormAndAModelessShowOverAModalOne)
{
    EXPECT_THROW(
        {
            try {
                // A modal show of a form already shown raises 400. The rethrow lets EXPECT_THROW
                // see the error after its number is checked.
                hub->Show(vb::vbModal);
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.Number, 400);
                throw;
            }
        },
        vb::Error);
    tk.OnModal<Demo>([&](Demo& demo) {
        // A modeless Show while the demo is modal raises 401. The chart is a local, so it is
        // destroyed when the handler returns.
        Chart chart(trace);
        try {
            chart.Show();
            ADD_FAILURE() << "a modeless form was shown over a modal one";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, 401);
        }
        tk.Click(demo.cmdMain);
    });
    tk.Click(hub->cmdDemo);
}

TEST_F(NavigationTest, LoadedFormFindsTheLoadedInstanceOrRaises91)
{
    EXPECT_EQ(&vb::LoadedForm<Hub>(), hub);
    try {
        vb::LoadedForm<Demo>();
        ADD_FAILURE() << "no Demo is loaded";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, 91);
    }
}

TEST_F(NavigationTest, AFormDestroyedWhileLoadedLeavesTheForms)
{
    {
        // While the chart lives, Forms holds both hub and chart. Its destructor removes it from
        // Forms without running Form_Unload.
        Chart chart(trace);
        chart.Load();
        EXPECT_EQ(vb::Forms().size(), 2u);
    }
    EXPECT_EQ(vb::Forms(), (std::vector<vb::Form*>{hub}));
    EXPECT_EQ(trace.back(), "Chart.Form_Load") << "no unload event from a destructor";
}

// ------------------------------------------------------------ events and controls

class Panel : public vb::Form {
public:
    // Controls that leave their own font settings unset inherit the form's. Option1 is selected at
    // design time. VScroll1 spans -10 to 10, so its starting Value of 0 lies inside the range.
    // MoveTimer starts disabled while SlowTimer runs with an interval of 120.
    Panel() : Form("Panel")
    {
        FontName = "MS Sans Serif";
        FontSize = 12;
        FontBold = true;
        Option1.Caption = "Speakers";
        Option1.Value = true;  // a design value: no Click
        Option1.Click = [this] { trace.push_back("Option1_Click"); };
        Option2.Caption = "Headphones";
        Option2.Click = [this] { trace.push_back("Option2_Click"); };
        OptionA.Click = [this] { trace.push_back("OptionA_Click"); };
        OptionB.Click = [this] { trace.push_back("OptionB_Click"); };
        volScroll.Max = 100;
        volScroll.SmallChange = 5;
        volScroll.LargeChange = 10;
        volScroll.Change = [this] { trace.push_back("volScroll_Change " + std::to_string(volScroll.Value)); };
        VScroll1.Min = -10;
        VScroll1.Max = 10;
        VScroll1.LargeChange = 2;
        VScroll1.Change = [this] { trace.push_back("VScroll1_Change " + std::to_string(VScroll1.Value)); };
        Label5.FontSize = 9.75;
        cmdPlay.Caption = "<Click to &Play Demo>";
        cmdPlay.Click = [this] { trace.push_back("cmdPlay_Click"); };
        cmdAmp.Caption = "Fish && &Chips";
        cmdAmp.Click = [this] { trace.push_back("cmdAmp_Click"); };
        MoveTimer.Enabled = false;
        MoveTimer.Interval = 250;
        MoveTimer.Tick = [this] { trace.push_back("MoveTimer_Timer"); };
        SlowTimer.Interval = 120;
        SlowTimer.Tick = [this] { trace.push_back("SlowTimer_Timer"); };
    }

    vb::OptionButton Option1{*this, "Option1", vb::Px(448, 112, 113, 20)};
    vb::OptionButton Option2{*this, "Option2", vb::Px(448, 136, 113, 20)};
    vb::PictureBox Box{*this, "Box", vb::Px(0, 0, 200, 100)};
    // OptionA, OptionB and cmdInBox belong to Box, so the two option pairs select independently,
    // and hiding or disabling Box also reaches cmdInBox.
    vb::OptionButton OptionA{Box, "OptionA", vb::Px(0, 0, 80, 20)};
    vb::OptionButton OptionB{Box, "OptionB", vb::Px(0, 20, 80, 20)};
    vb::CommandButton cmdInBox{Box, "cmdInBox", vb::Px(0, 40, 80, 20)};
    vb::VScrollBar volScroll{*this, "volScroll", vb::Px(200, 224, 17, 97)};
    vb::VScrollBar VScroll1{*this, "VScroll1", vb::Px(352, 224, 17, 97)};
    vb::Label Label5{*this, "Label5", vb::Px(152, 320, 113, 17)};
    vb::CommandButton cmdPlay{*this, "cmdPlay", vb::Px(19, 56, 529, 297)};
    vb::CommandButton cmdAmp{*this, "cmdAmp", vb::Px(0, 0, 10, 10)};
    vb::Image Image1{*this, "Image1", vb::Px(240, 88, 321, 241)};
    vb::Timer MoveTimer{*this, "MoveTimer"};
    vb::Timer SlowTimer{*this, "SlowTimer"};
    Trace trace;
};

class PanelTest : public ::testing::Test {
protected:
    vb::HeadlessToolkit tk;
    // tk is declared first, so the toolkit exists before Start is called in this member's
    // initializer.
    Panel& p = tk.Start<Panel>();
};

TEST_F(PanelTest, DesignValuesRaiseNoEvents)
{
    EXPECT_TRUE(p.Option1.Value);
    EXPECT_EQ(p.VScroll1.Value, 0);
    EXPECT_TRUE(p.trace.empty());
}

TEST_F(PanelTest, OptionButtonsFormOneGroupPerContainer)
{
    struct Step {
        vb::OptionButton* clicked;
        bool option1, option2, optionA, optionB;
        Trace events;
    };
    // Clicking an option that is already selected changes nothing and fires no Click. Selecting in
    // one container leaves the other container's option alone.
    const Step steps[] = {
        {&p.Option2, false, true, false, false, {"Option2_Click"}},
        {&p.Option2, false, true, false, false, {}},
        {&p.OptionA, false, true, true, false, {"OptionA_Click"}},
        {&p.OptionB, false, true, false, true, {"OptionB_Click"}},
        {&p.Option1, true, false, false, true, {"Option1_Click"}},
    };
    for (const Step& step : steps) {
        p.trace.clear();
        EXPECT_TRUE(tk.Click(*step.clicked));
        EXPECT_EQ(p.Option1.Value, step.option1) << step.clicked->Name();
        EXPECT_EQ(p.Option2.Value, step.option2) << step.clicked->Name();
        EXPECT_EQ(p.OptionA.Value, step.optionA) << step.clicked->Name();
        EXPECT_EQ(p.OptionB.Value, step.optionB) << step.clicked->Name();
        EXPECT_EQ(p.trace, step.events) << step.clicked->Name();
    }
    p.trace.clear();
    // Setting Value in code clears Option1 and fires Option2's Click, unlike the design-time value
    // set in the constructor.
    p.Option2.Value = true;
    EXPECT_EQ(p.trace, (Trace{"Option2_Click"})) << "selecting in code fires Click as well";
    EXPECT_FALSE(p.Option1.Value);
}

TEST_F(PanelTest, ScrollBarsChangeAfterArrowsPagesAndReleasedDragsOnly)
{
    struct Step {
        const char* what;
        vb::ScrollBar* bar;
        int kind;  // 0 arrows, 1 pages, 2 drag
        int amount;
        int value;
        Trace events;
    };
    // volScroll has SmallChange 5, LargeChange 10 and Max 100. From 97, the first of two arrows
    // tries 102, is clamped to 100 and fires once; the second finds nothing to change. VScroll1
    // pages by 2 from -1 toward -10: -3, -5, -7, -9, then -10 clamped, and the remaining page
    // requests fire nothing.
    const Step steps[] = {
        {"down arrow", &p.volScroll, 0, 1, 5, {"volScroll_Change 5"}},
        {"two down arrows", &p.volScroll, 0, 2, 15, {"volScroll_Change 10", "volScroll_Change 15"}},
        {"page down", &p.volScroll, 1, 1, 25, {"volScroll_Change 25"}},
        {"page up", &p.volScroll, 1, -1, 15, {"volScroll_Change 15"}},
        {"drag to 97", &p.volScroll, 2, 97, 97, {"volScroll_Change 97"}},
        {"arrow stops at Max", &p.volScroll, 0, 2, 100, {"volScroll_Change 100"}},
        {"arrow at Max repeats nothing", &p.volScroll, 0, 1, 100, {}},
        {"drag to the same value", &p.volScroll, 2, 100, 100, {}},
        {"drag past the end is clamped", &p.volScroll, 2, -50, 0, {"volScroll_Change 0"}},
        {"plane bar: down arrow toward Max", &p.VScroll1, 0, 1, 1, {"VScroll1_Change 1"}},
        {"plane bar: page up", &p.VScroll1, 1, -1, -1, {"VScroll1_Change -1"}},
        {"plane bar: to the top", &p.VScroll1, 1, -10, -10,
         {"VScroll1_Change -3", "VScroll1_Change -5", "VScroll1_Change -7", "VScroll1_Change -9", "VScroll1_Change -10"}},
    };
    for (const Step& step : steps) {
        p.trace.clear();
        bool acted = false;
        // kind picks the input: arrows move by SmallChange, pages by LargeChange, and a drag sets
        // the value once it is released.
        if (step.kind == 0)
            acted = tk.ScrollArrow(*step.bar, step.amount);
        else if (step.kind == 1)
            acted = tk.ScrollPage(*step.bar, step.amount);
        else
            acted = tk.DragThumb(*step.bar, step.amount);
        EXPECT_TRUE(acted) << step.what;
        EXPECT_EQ(step.bar->Value, step.value) << step.what;
        EXPECT_EQ(p.trace, step.events) << step.what;
    }
}

TEST_F(PanelTest, AScrollBarWithMinAboveMaxMovesTowardMax)
{
    // With Min 10 above Max -10, a positive arrow moves toward Max, so 0 goes to -1. A page of -1
    // moves by LargeChange 2 toward Min, giving 1. ValueAfterPages clamps to Min or Max.
    p.VScroll1.Min = 10;
    p.VScroll1.Max = -10;
    p.VScroll1.Value = 0;
    p.trace.clear();
    EXPECT_TRUE(tk.ScrollArrow(p.VScroll1, 1));
    EXPECT_EQ(p.VScroll1.Value, -1);
    EXPECT_TRUE(tk.ScrollPage(p.VScroll1, -1));
    EXPECT_EQ(p.VScroll1.Value, 1);
    EXPECT_EQ(p.VScroll1.ValueAfterPages(-100), 10);
    EXPECT_EQ(p.VScroll1.ValueAfterPages(100), -10);
    EXPECT_EQ(p.trace, (Trace{"VScroll1_Change -1", "VScroll1_Change 1"}));
}

TEST_F(PanelTest, ScrollBarPropertiesAreChecked)
{
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    // Each invalid setting raises 380. The checks afterward show that a rejected setting leaves
    // the old values in place.
    const Case cases[] = {
        {"value above Max", [&] { p.volScroll.Value = 101; }},
        {"value below Min", [&] { p.volScroll.Value = -1; }},
        {"Max beyond 32767", [&] { p.volScroll.Max = 40000; }},
        {"SmallChange 0", [&] { p.volScroll.SmallChange = 0; }},
        {"LargeChange negative", [&] { p.volScroll.LargeChange = -2; }},
        {"timer interval beyond 65535", [&] { p.MoveTimer.Interval = 70000; }},
        {"negative width", [&] { p.Label5.Width = -1; }},
        {"font size 0", [&] { p.Label5.FontSize = 0; }},
    };
    for (const Case& c : cases) {
        try {
            c.set();
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number, 380) << c.what;
        }
    }
    EXPECT_EQ(p.volScroll.Value, 0);
    EXPECT_EQ(p.volScroll.Max, 100);
}

TEST_F(PanelTest, NarrowingTheRangeMovesTheValueWithAChange)
{
    p.volScroll.Value = 80;
    p.trace.clear();
    // Lowering Max below the current 80 clamps Value to 50 and fires Change.
    p.volScroll.Max = 50;
    EXPECT_EQ(p.volScroll.Value, 50);
    EXPECT_EQ(p.trace, (Trace{"volScroll_Change 50"}));
}

TEST_F(PanelTest, TheUserReachesOnlyVisibleEnabledControls)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool accepted;
    };
    const Case cases[] = {
        {"plain", [] {}, true},
        {"hidden", [&] { p.cmdInBox.Visible = false; }, false},
        {"disabled", [&] { p.cmdInBox.Enabled = false; }, false},
        {"container hidden", [&] { p.Box.Visible = false; }, false},
        {"container disabled", [&] { p.Box.Enabled = false; }, false},
        {"form hidden", [&] { p.Hide(); }, false},
    };
    int clicks = 0;
    p.cmdInBox.Click = [&] { ++clicks; };
    for (const Case& c : cases) {
        // Every case first restores a visible, enabled button, box and form, since the case before
        // may have hidden or disabled one of them.
        p.cmdInBox.Visible = true;
        p.cmdInBox.Enabled = true;
        p.Box.Visible = true;
        p.Box.Enabled = true;
        p.Show();
        c.arrange();
        const int before = clicks;
        EXPECT_EQ(tk.Click(p.cmdInBox), c.accepted) << c.what;
        EXPECT_EQ(clicks - before, c.accepted ? 1 : 0) << c.what;
    }
    p.Show();
    // A disabled scroll bar refuses arrows and keeps its value.
    p.volScroll.Enabled = false;
    EXPECT_FALSE(tk.ScrollArrow(p.volScroll, 1));
    EXPECT_EQ(p.volScroll.Value, 0);
}

TEST_F(PanelTest, AccessKeysAndTheDefaultButton)
{
    // Access keys match without regard to case: 'p' finds '&Play' and 'C' finds '&Chips'.
    EXPECT_TRUE(tk.PressAccessKey(p, 'p'));
    EXPECT_TRUE(tk.PressAccessKey(p, 'C'));
    EXPECT_FALSE(tk.PressAccessKey(p, 'F')) << "&& is a plain ampersand";
    EXPECT_FALSE(tk.PressAccessKey(p, 'z'));
    p.cmdPlay.Visible = false;
    EXPECT_FALSE(tk.PressAccessKey(p, 'P')) << "a hidden button has no access key";
    p.cmdPlay.Visible = true;
    EXPECT_EQ(p.trace, (Trace{"cmdPlay_Click", "cmdAmp_Click"}));

    p.trace.clear();
    EXPECT_FALSE(tk.PressEnter(p)) << "no default button yet";
    p.cmdAmp.Default = true;
    // Setting Default on cmdPlay clears it on cmdAmp, so Enter presses cmdPlay.
    p.cmdPlay.Default = true;
    EXPECT_FALSE(p.cmdAmp.Default) << "one default button per form";
    EXPECT_TRUE(tk.PressEnter(p));
    EXPECT_EQ(p.trace, (Trace{"cmdPlay_Click"}));

    // A default button the user cannot reach takes no Enter; without a
    // focused button to fall back on, nothing is pressed.
    const std::pair<const char*, vb::Property<bool> vb::Control::*> unreachable[] = {
        {"hidden", &vb::Control::Visible},
        {"disabled", &vb::Control::Enabled},
    };
    for (const auto& [what, property] : unreachable) {
        p.trace.clear();
        // property points at either Visible or Enabled, so the same steps check both ways a
        // default button can become unreachable.
        p.cmdPlay.*property = false;
        EXPECT_FALSE(tk.PressEnter(p)) << what;
        EXPECT_TRUE(p.trace.empty()) << what;
        p.cmdPlay.*property = true;
        EXPECT_TRUE(tk.PressEnter(p)) << what;
        EXPECT_EQ(p.trace, (Trace{"cmdPlay_Click"})) << what;
    }
}

TEST(AccessKey, IsTheCharacterAfterASingleAmpersand)
{
    // The key is the character after the first single ampersand. A doubled ampersand is a literal
    // one and is skipped, so 'a&&&b' gives 'b'. A trailing ampersand gives no key, which is 0.
    const std::pair<const char*, char> cases[] = {
        {"&Main", 'M'},         {"E&xit", 'x'},   {"Run Demo&1\rSystem", '1'}, {"<Click to &Play Demo>", 'P'},
        {"Fish && Chips", 0},   {"a&&&b", 'b'},   {"trailing&", 0},             {"", 0},
        {"&&", 0},              {"No key", 0},
    };
    for (const auto& [caption, key] : cases)
        EXPECT_EQ(vb::AccessKey(caption), key) << caption;
}

TEST_F(PanelTest, TimersFireOnTheVirtualClock)
{
    // SlowTimer is first due at 120, so 119 units fire nothing and one more fires it.
    tk.AdvanceClock(119);
    EXPECT_TRUE(p.trace.empty());
    tk.AdvanceClock(1);
    EXPECT_EQ(p.trace, (Trace{"SlowTimer_Timer"}));
    p.trace.clear();

    // From 120, SlowTimer fires at 240, 360, 480 and 600 and MoveTimer at 370 and 620, which gives
    // the interleaved order below.
    p.MoveTimer.Enabled = true;  // at 120: due at 370, 620
    tk.AdvanceClock(500);        // to 620
    EXPECT_EQ(p.trace, (Trace{"SlowTimer_Timer", "SlowTimer_Timer", "MoveTimer_Timer", "SlowTimer_Timer",
                              "SlowTimer_Timer", "MoveTimer_Timer"}));
    p.trace.clear();

    p.SlowTimer.Enabled = false;
    // From 620 with interval 50, MoveTimer is due at 670, 720 and 770. Advancing 49 and then 101
    // reaches 770, so it ticks three times.
    p.MoveTimer.Interval = 50;  // restarts the count at 620
    tk.AdvanceClock(49);
    EXPECT_TRUE(p.trace.empty());
    tk.AdvanceClock(101);
    EXPECT_EQ(p.trace, (Trace{"MoveTimer_Timer", "MoveTimer_Timer", "MoveTimer_Timer"}));
    p.trace.clear();

    p.MoveTimer.Interval = 0;
    tk.AdvanceClock(1000);
    EXPECT_TRUE(p.trace.empty()) << "an interval of 0 never fires";
}

TEST_F(PanelTest, ATimerStoppedInItsOwnEventFiresNoMore)
{
    p.MoveTimer.Interval = 50;
    p.MoveTimer.Enabled = true;
    p.SlowTimer.Enabled = false;
    int ticks = 0;
    // Disabling the timer inside its own third tick stops it, although AdvanceClock(1000) would
    // allow twenty ticks at interval 50.
    p.MoveTimer.Tick = [&] {
        if (++ticks == 3)
            p.MoveTimer.Enabled = false;
    };
    tk.AdvanceClock(1000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(PanelTest, TimersOfAnUnloadedFormStop)
{
    p.MoveTimer.Interval = 50;
    p.MoveTimer.Enabled = true;
    int ticks = 0;
    p.MoveTimer.Tick = [&] { ++ticks; };
    tk.AdvanceClock(100);
    EXPECT_EQ(ticks, 2);
    // Unloading the form stops its timers: two ticks happen by 100, and none after.
    p.Unload();
    tk.AdvanceClock(1000);
    EXPECT_EQ(ticks, 2);
}

TEST_F(PanelTest, ControlsTakeTheFormsFontWhereTheirsIsNotGiven)
{
    // Label5 sets only its size, so its name and bold come from the form. cmdPlay sets neither
    // size nor weight and takes 12 and bold.
    EXPECT_EQ(p.Label5.FontName, "MS Sans Serif");
    EXPECT_DOUBLE_EQ(p.Label5.FontSize, 9.75);
    EXPECT_TRUE(p.Label5.FontBold) << "the size was given, the weight comes from the form";
    EXPECT_DOUBLE_EQ(p.cmdPlay.FontSize, 12);
    EXPECT_TRUE(p.cmdPlay.FontBold);
}

TEST_F(PanelTest, AnImageTakesItsPicturesSizeAndKeepsItForTheEmptyPicture)
{
    // Assigning a 30 by 20 picture with four bytes per pixel resizes the image. Assigning the
    // empty picture from LoadPicture keeps 30 by 20.
    p.Image1.Picture = vb::Picture::FromRgba(30, 20, std::vector<uint8_t>(30 * 20 * 4, 255));
    EXPECT_EQ(p.Image1.Width, 30);
    EXPECT_EQ(p.Image1.Height, 20);
    p.Image1.Picture = vb::LoadPicture();
    EXPECT_TRUE(p.Image1.Picture.get().IsEmpty());
    EXPECT_EQ(p.Image1.Width, 30);
    EXPECT_EQ(p.Image1.Height, 20);
}

TEST_F(PanelTest, TabOrderIsCreationOrderUnlessTabIndexSaysOtherwise)
{
    auto names = [&] {
        std::vector<std::string> result;
        for (vb::Control* c : p.TabOrder())
            result.push_back(c->Name());
        return result;
    };
    // Box, Label5, Image1 and the timers are absent from the tab order.
    EXPECT_EQ(names(), (std::vector<std::string>{"Option1", "Option2", "OptionA", "OptionB", "cmdInBox", "volScroll",
                                                 "VScroll1", "cmdPlay", "cmdAmp"}));
    p.cmdAmp.TabIndex = 0;
    EXPECT_EQ(names(), (std::vector<std::string>{"cmdAmp", "Option1", "Option2", "OptionA", "OptionB", "cmdInBox",
                                                 "volScroll", "VScroll1", "cmdPlay"}));
    EXPECT_EQ(p.Option1.TabIndex, 1) << "the others move up";
    // An out-of-range TabIndex such as 99 is clamped to the last index. That index counts all of
    // Controls, not only the tab stops.
    p.cmdAmp.TabIndex = 99;
    EXPECT_EQ(names().back(), "cmdAmp");
    EXPECT_EQ(p.cmdAmp.TabIndex, static_cast<int>(p.Controls().size()) - 1);
}

TEST_F(PanelTest, ZOrderMovesAControlBehindOrInFrontOfItsSiblings)
{
    // Children runs from back to front: sending the image to back puts it first, and bringing it
    // to front puts it last. Box keeps its own children list.
    p.Image1.ZOrder(vb::vbSendToBack);
    EXPECT_EQ(p.Children().front(), &p.Image1);
    p.Image1.ZOrder(vb::vbBringToFront);
    EXPECT_EQ(p.Children().back(), &p.Image1);
    EXPECT_EQ(p.Box.Children(), (std::vector<vb::Control*>{&p.OptionA, &p.OptionB, &p.cmdInBox}));
}

TEST(Properties, ReadAndWriteLikeTheWindowsCodeDoes)
{
    vb::HeadlessToolkit tk;
    Panel& p = tk.Start<Panel>();
    // Properties compare, concatenate and take part in arithmetic like their underlying values.
    // For example, 30 * 30 + 700 gives 1600, and Move(1, 2, 3, 4) sets left, top, width and height
    // that sum to 10.
    p.cmdPlay.Tag = "0";
    EXPECT_TRUE(p.cmdPlay.Tag == "0");
    EXPECT_FALSE(p.cmdPlay.Tag != "0");
    p.cmdPlay.Caption = "Stop" + vb::vbCr + "HW";
    EXPECT_EQ(p.cmdPlay.Caption.get(), "Stop\rHW");
    p.Label5.Caption = "Circle Radius=" + std::to_string(5);
    EXPECT_EQ(p.Label5.Caption + "!", "Circle Radius=5!");
    p.cmdAmp.Caption = p.Label5.Caption;
    EXPECT_EQ(p.cmdAmp.Caption, "Circle Radius=5");
    p.volScroll.Value = 30;
    const int attenuation = -(p.volScroll.Value * p.volScroll.Value + 700);
    EXPECT_EQ(attenuation, -1600);
    p.cmdPlay.Move(1, 2, 3, 4);
    EXPECT_EQ(p.cmdPlay.Left + p.cmdPlay.Top + p.cmdPlay.Width + p.cmdPlay.Height, 10);
}

// ------------------------------------------------------------ units

TEST(Layout, TwipsGoToTheNearestPixel)
{
    // Pixels are twips divided by 15 and rounded to the nearest whole number. So 8 / 15 is 0.53,
    // giving 1, and 22 / 15 is 1.47, also giving 1. Negatives round the same way, so -8 gives -1.
    const std::pair<int, int> cases[] = {
        {0, 0},     {7, 0},     {8, 1},       {15, 1},     {22, 1},     {23, 2},     {-7, 0},
        {-8, -1},   {1118, 75}, {1178, 79},   {1760, 117}, {3280, 219}, {3758, 251}, {4520, 301},
        {4600, 307}, {8490, 566}, {6405, 427},
    };
    for (const auto& [twips, pixels] : cases)
        EXPECT_EQ(vb::TwipsToPixels(twips), pixels) << twips;
    // Twips converts each of the four values the same way: 3280 / 15 is 218.7, giving 219, and 495
    // / 15 is exactly 33.
    constexpr vb::Rect r = vb::Twips(3280, 1200, 660, 495);
    EXPECT_EQ(r.Left, 219);
    EXPECT_EQ(r.Top, 80);
    EXPECT_EQ(r.Width, 44);
    EXPECT_EQ(r.Height, 33);
}

TEST(Layout, FontPointsBecomePixelsAt96PerInch)
{
    // A point is 96 / 72 = 4/3 of a pixel, so 8.25 points is 11 pixels and 9.75 is 13.
    EXPECT_EQ(vb::PointsToPixels(8.25), 11);
    EXPECT_EQ(vb::PointsToPixels(9.75), 13);
    EXPECT_EQ(vb::PointsToPixels(12), 16);
}

}  // namespace
