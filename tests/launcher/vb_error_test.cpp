/*
 * Tests the vb runtime's error handling: the standard text for each error number, the run-time
 * error message, and the skip helpers (SkipMode, ResumeNext, ResumeNextCondition). These helpers
 * record a raised error in the shared Err object instead of letting it escape. Err.Raise throws
 * vb::Error, and each step or guarded call catches it and fills Err. End throws vb::EndProgram,
 * which is never caught. The Dispatch tests show what a HeadlessToolkit does when an event
 * procedure fails: it records a message box, ends the program and unloads the form.
 */
#include "vb/headless.h"
#include "vb/vb.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// 12345 has no text of its own, so it gets the generic application-defined text. An empty
// description passed to Error also falls back to the standard text.
TEST(ErrorDescription, TheUsualTexts)
{
    const std::pair<int32_t, const char*> cases[] = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {321, "Invalid file format"},
        {380, "Invalid property value"},
        {400, "Form already displayed; can't show modally"},
        {481, "Invalid picture"},
        {12345, "Application-defined or object-defined error"},
    };
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(vb::ErrorDescription(number), text) << number;
        EXPECT_EQ(vb::Error(number).Description, text) << number;
        EXPECT_EQ(vb::Error(number, "").Description, text) << number;
    }
    // A number with no standard text keeps the description it was given.
    EXPECT_EQ(vb::Error(-2005401480, "DSERR_ALLOCATED").Description, "DSERR_ALLOCATED");
    EXPECT_EQ(vb::Error(-2005401480).Number, -2005401480);
}

TEST(ErrorDescription, RuntimeErrorTextHasTheNumberTwoLineBreaksAndTheDescription)
{
    // The format is the number in quotes, a colon, two CRLF pairs, then the description. A
    // negative number such as -5 keeps its sign.
    EXPECT_EQ(vb::RuntimeErrorText(vb::Error(53)), "Run-time error '53':\r\n\r\nFile not found");
    EXPECT_EQ(vb::RuntimeErrorText(vb::Error(-5, "Refused")), "Run-time error '-5':\r\n\r\nRefused");
}

class SkipModeTest : public ::testing::Test {
protected:
    // Err is shared between all tests, so each test must start with Number 0.
    void SetUp() override { vb::Err.Clear(); }
    std::vector<std::string> trace;
};

TEST_F(SkipModeTest, AFailingStepIsAbandonedAndTheNextRuns)
{
    vb::SkipMode skip;
    EXPECT_TRUE(skip.Step([&] { trace.push_back("1"); }));
    // Step returns false when its body raises. The raise leaves the lambda, so "2b" is never
    // recorded.
    EXPECT_FALSE(skip.Step([&] {
        trace.push_back("2a");
        vb::Raise(76);
        trace.push_back("2b");
    }));
    EXPECT_TRUE(skip.Step([&] { trace.push_back("3"); }));
    EXPECT_EQ(trace, (std::vector<std::string>{"1", "2a", "3"}));
    // After the failed step, Err holds that step's number and standard description.
    EXPECT_EQ(vb::Err.Number, 76);
    EXPECT_EQ(vb::Err.Description, "Path not found");
}

TEST_F(SkipModeTest, EnteringSkipModeClearsTheLastError)
{
    vb::ResumeNext([] { vb::Raise(53); });
    ASSERT_EQ(vb::Err.Number, 53);
    // Constructing a SkipMode resets Err, even though error 53 was left behind by ResumeNext.
    vb::SkipMode skip;
    EXPECT_EQ(vb::Err.Number, 0);
    EXPECT_EQ(vb::Err.Description, "");
    skip.Step([] {});
    EXPECT_EQ(vb::Err.Number, 0) << "a step that succeeds leaves Err alone";
}

// The error travels out of the callee and then out of the caller's lambda, because only a Step
// stops it. That is why both "callee 2" and "caller after" are missing from the trace.
TEST_F(SkipModeTest, AFailureInsideACalledProcedureEndsTheCalleeAndFailsTheCallersStep)
{
    auto callee = [&] {
        trace.push_back("callee 1");
        vb::Raise(53);
        trace.push_back("callee 2");
    };
    vb::SkipMode skip;
    skip.Step([&] {
        trace.push_back("caller before");
        callee();
        trace.push_back("caller after");
    });
    skip.Step([&] { trace.push_back("next step"); });
    EXPECT_EQ(trace, (std::vector<std::string>{"caller before", "callee 1", "next step"}));
    EXPECT_EQ(vb::Err.Number, 53);
}

TEST_F(SkipModeTest, ACalleeInItsOwnSkipModeHandlesItsFailures)
{
    auto callee = [&] {
        vb::SkipMode inner;
        // The inner SkipMode catches 76, so nothing reaches the outer Step and it returns true.
        inner.Step([] { vb::Raise(76); });
        trace.push_back("callee goes on");
    };
    vb::SkipMode skip;
    EXPECT_TRUE(skip.Step([&] {
        callee();
        trace.push_back("caller goes on");
    }));
    EXPECT_EQ(trace, (std::vector<std::string>{"callee goes on", "caller goes on"}));
}

// A condition that raises counts as true, so the guarded step runs. ResumeNextCondition must give
// the same answer for each case.
TEST_F(SkipModeTest, AFailingConditionCountsAsTrue)
{
    struct Case {
        const char* name;
        std::function<bool()> condition;
        bool expected;
        int32_t err;
    };
    const Case cases[] = {
        {"true", [] { return true; }, true, 0},
        {"false", [] { return false; }, false, 0},
        {"fails", []() -> bool { vb::Raise(53); }, true, 53},
    };
    for (const Case& c : cases) {
        vb::SkipMode skip;
        bool guardedRan = false;
        if (skip.Condition(c.condition))
            skip.Step([&] { guardedRan = true; });
        EXPECT_EQ(guardedRan, c.expected) << c.name;
        EXPECT_EQ(vb::Err.Number, c.err) << c.name;
        EXPECT_EQ(vb::ResumeNextCondition(c.condition), c.expected) << c.name;
    }
}

TEST_F(SkipModeTest, RunningOutOfMemoryIsSkippedAsError7)
{
    // std::bad_alloc is turned into error 7, "Out of memory".
    EXPECT_FALSE(vb::ResumeNext([] { throw std::bad_alloc(); }));
    EXPECT_EQ(vb::Err.Number, 7);
}

TEST_F(SkipModeTest, EndAndForeignExceptionsAreNotSkipped)
{
    // EndProgram and exceptions that are neither vb::Error nor bad_alloc pass straight through.
    // Err stays 0 because nothing is recorded.
    EXPECT_THROW(vb::ResumeNext([] { vb::End(); }), vb::EndProgram);
    EXPECT_THROW(vb::ResumeNext([] { throw std::logic_error("a defect"); }), std::logic_error);
    EXPECT_THROW(vb::ResumeNextCondition([]() -> bool { vb::End(); }), vb::EndProgram);
    EXPECT_EQ(vb::Err.Number, 0);
}

TEST_F(SkipModeTest, ErrRaiseRaisesAndClearForgets)
{
    try {
        vb::Err.Raise(5);
        FAIL() << "Err.Raise returned";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, 5);
        EXPECT_EQ(e.Description, "Invalid procedure call or argument");
    }
    // Text passed to Err.Raise replaces the standard description.
    vb::ResumeNext([] { vb::Err.Raise(1001, "Own text"); });
    EXPECT_EQ(vb::Err.Number, 1001);
    EXPECT_EQ(vb::Err.Description, "Own text");
    vb::Err.Clear();
    EXPECT_EQ(vb::Err.Number, 0);
}

// A form whose button fails, ends the program or works.
class Failing : public vb::Form {
public:
    Failing() : Form("Failing")
    {
        // Each button records a step before and after its action, so the tests can see where
        // execution stopped.
        cmdFail.Click = [this] {
            steps.push_back("fail");
            vb::Raise(53);
            steps.push_back("after fail");
        };
        cmdSkip.Click = [this] {
            vb::SkipMode skip;
            skip.Step([] { vb::Raise(53); });
            steps.push_back("skipped");
        };
        cmdEnd.Click = [this] {
            steps.push_back("end");
            vb::End();
        };
        cmdOk.Click = [this] { steps.push_back("ok"); };
    }
    // Recording "unload" lets the tests prove that ending the program skips this event.
    void Form_Unload(int&) override { steps.push_back("unload"); }

    vb::CommandButton cmdFail{*this, "cmdFail", vb::Px(0, 0, 10, 10)};
    vb::CommandButton cmdSkip{*this, "cmdSkip", vb::Px(0, 10, 10, 10)};
    vb::CommandButton cmdEnd{*this, "cmdEnd", vb::Px(0, 20, 10, 10)};
    vb::CommandButton cmdOk{*this, "cmdOk", vb::Px(0, 30, 10, 10)};
    std::vector<std::string> steps;
};

TEST(Dispatch, AnUncaughtFailureIsReportedAndEndsTheProgram)
{
    vb::HeadlessToolkit tk;
    Failing& form = tk.Start<Failing>();
    ASSERT_TRUE(tk.Click(form.cmdFail));
    ASSERT_EQ(tk.MessageBoxes().size(), 1u);
    EXPECT_EQ(tk.MessageBoxes()[0].Text, "Run-time error '53':\r\n\r\nFile not found");
    // The message box title is the application title, not the form's caption.
    EXPECT_EQ(tk.MessageBoxes()[0].Title, "korrindemo");
    EXPECT_TRUE(tk.Ended());
    EXPECT_FALSE(form.IsLoaded());
    // Once the program has ended, Click returns false and no handler runs.
    EXPECT_FALSE(tk.Click(form.cmdOk)) << "no event procedure runs after the end";
    EXPECT_EQ(form.steps, (std::vector<std::string>{"fail"})) << "the unload event does not run at the end";
}

TEST(Dispatch, ASkippedFailureIsNotReported)
{
    vb::HeadlessToolkit tk;
    Failing& form = tk.Start<Failing>();
    ASSERT_TRUE(tk.Click(form.cmdSkip));
    EXPECT_TRUE(tk.MessageBoxes().empty());
    EXPECT_FALSE(tk.Ended());
    EXPECT_TRUE(tk.Click(form.cmdOk));
    EXPECT_EQ(form.steps, (std::vector<std::string>{"skipped", "ok"}));
}

TEST(Dispatch, EndStopsAtOnceWithoutAMessage)
{
    vb::HeadlessToolkit tk;
    Failing& form = tk.Start<Failing>();
    ASSERT_TRUE(tk.Click(form.cmdEnd));
    EXPECT_TRUE(tk.MessageBoxes().empty());
    EXPECT_TRUE(tk.Ended());
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(form.steps, (std::vector<std::string>{"end"}));
}

TEST(Dispatch, AFailureInTheStartupFormsLoadIsReported)
{
    // A failure raised from Form_Load inside Start is reported the same way as one raised from a
    // click.
    struct BadStart : vb::Form {
        BadStart() : Form("BadStart") {}
        void Form_Load() override { vb::Raise(76); }
    };
    vb::HeadlessToolkit tk;
    BadStart& form = tk.Start<BadStart>();
    ASSERT_EQ(tk.MessageBoxes().size(), 1u);
    EXPECT_EQ(tk.MessageBoxes()[0].Text, "Run-time error '76':\r\n\r\nPath not found");
    EXPECT_TRUE(tk.Ended());
    EXPECT_FALSE(form.IsLoaded());
}

TEST(MsgBox, RecordsTheTextWithTheApplicationTitle)
{
    vb::HeadlessToolkit tk;
    // With a HeadlessToolkit, MsgBox returns vbOK and records the box without waiting for input.
    EXPECT_EQ(vb::MsgBox("Problem Opening DirectSound, not available"), vb::vbOK);
    ASSERT_EQ(tk.MessageBoxes().size(), 1u);
    EXPECT_EQ(tk.MessageBoxes()[0].Text, "Problem Opening DirectSound, not available");
    EXPECT_EQ(tk.MessageBoxes()[0].Title, "korrindemo");
}

}  // namespace
