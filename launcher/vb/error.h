// The forms layer's error model: run-time errors with a number and a
// description, the Err object, skip mode ("On Error Resume Next") and End.
//
// A failing statement raises vb::Error. Code without error handling lets it
// travel up the C++ call stack, so a failure inside a called procedure ends
// the callee and becomes the failure of the caller's statement. Skip mode is
// written one statement at a time:
//
//     vb::SkipMode skip;                       // On Error Resume Next
//     skip.Step([&] { ChDir(AppDir + "setup"); });
//     skip.Step([&] { Shell("setup", 1); });
//     if (skip.Condition([&] { return GetAttr(path) == 0; })) { ... }
//
// A condition that fails counts as true: execution goes on with the first
// statement it guards. Only vb::Error (and running out of memory, error 7) is
// skipped; End is a vb::EndProgram, which no skip mode catches.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>

namespace vb {

// The run-time error numbers the layer raises, with their usual texts.
namespace err {
inline constexpr int32_t InvalidCall = 5;             // "Invalid procedure call or argument"
inline constexpr int32_t Overflow = 6;                // "Overflow"
inline constexpr int32_t OutOfMemory = 7;             // "Out of memory"
inline constexpr int32_t SubscriptOutOfRange = 9;     // "Subscript out of range"
inline constexpr int32_t BadFileName = 52;            // "Bad file name or number"
inline constexpr int32_t FileNotFound = 53;           // "File not found"
inline constexpr int32_t DeviceIO = 57;               // "Device I/O error"
inline constexpr int32_t DiskFull = 61;               // "Disk full"
inline constexpr int32_t PermissionDenied = 70;       // "Permission denied"
inline constexpr int32_t PathFileAccess = 75;         // "Path/File access error"
inline constexpr int32_t PathNotFound = 76;           // "Path not found"
inline constexpr int32_t ObjectNotSet = 91;           // "Object variable or With block variable not set"
inline constexpr int32_t InvalidFileFormat = 321;     // "Invalid file format"
inline constexpr int32_t InvalidPropertyValue = 380;  // "Invalid property value"
inline constexpr int32_t FormAlreadyDisplayed = 400;  // "Form already displayed; can't show modally"
inline constexpr int32_t NonModalOverModal = 401;     // "Can't show non-modal form when modal form is displayed"
inline constexpr int32_t InvalidPicture = 481;        // "Invalid picture"
}  // namespace err

// The usual description of an error number; numbers without one get
// "Application-defined or object-defined error".
std::string ErrorDescription(int32_t number);

class Error : public std::exception {
public:
    explicit Error(int32_t number);
    Error(int32_t number, std::string description);

    const char* what() const noexcept override { return Description.c_str(); }

    int32_t Number;
    std::string Description;
};

[[noreturn]] void Raise(int32_t number);
[[noreturn]] void Raise(int32_t number, std::string description);

// The text the toolkit shows for a failure that no procedure took up.
std::string RuntimeErrorText(const Error& error);

// The last error that skip mode passed over.
struct ErrObject {
    int32_t Number = 0;
    std::string Description;

    void Clear();
    [[noreturn]] void Raise(int32_t number, std::string description = {});
};

inline ErrObject Err;

// Thrown by End. Deliberately neither a vb::Error nor a std::exception, so
// that skip mode and generic handlers let it pass to the toolkit's loop.
struct EndProgram {};

// Ends the program at once: no further event procedure runs and a waiting
// modal Show never returns to its caller.
[[noreturn]] void End();

// Runs one statement in skip mode. A vb::Error (or an allocation failure) is
// recorded in Err and swallowed; returns whether the statement completed.
template <class Statement>
bool ResumeNext(Statement&& statement)
{
    try {
        std::forward<Statement>(statement)();
        return true;
    } catch (const Error& e) {
        Err.Number = e.Number;
        Err.Description = e.Description;
    } catch (const std::bad_alloc&) {
        Err.Number = err::OutOfMemory;
        Err.Description = ErrorDescription(err::OutOfMemory);
    }
    return false;
}

// Tests a condition in skip mode: a failure while testing counts as true.
template <class Condition>
bool ResumeNextCondition(Condition&& condition)
{
    bool result = true;
    ResumeNext([&] { result = static_cast<bool>(std::forward<Condition>(condition)()); });
    return result;
}

// A procedure's skip mode. Entering it clears Err, as the statement did.
class SkipMode {
public:
    SkipMode() { Err.Clear(); }
    SkipMode(const SkipMode&) = delete;
    SkipMode& operator=(const SkipMode&) = delete;

    template <class Statement>
    bool Step(Statement&& statement)
    {
        return ResumeNext(std::forward<Statement>(statement));
    }

    template <class Cond>
    bool Condition(Cond&& condition)
    {
        return ResumeNextCondition(std::forward<Cond>(condition));
    }
};

}  // namespace vb
