/*
 * Turns run-time error numbers into texts and raises them as C++ exceptions. An Error carries a
 * number and a description, both Raise overloads and ErrObject::Raise throw one, and
 * RuntimeErrorText formats one for display. End throws EndProgram instead, outside that family.
 */
#include "vb/error.h"

namespace vb {

std::string ErrorDescription(int32_t number)
{
    switch (number) {
    case err::InvalidCall: return "Invalid procedure call or argument";
    case err::Overflow: return "Overflow";
    case err::OutOfMemory: return "Out of memory";
    case err::SubscriptOutOfRange: return "Subscript out of range";
    case err::BadFileName: return "Bad file name or number";
    case err::FileNotFound: return "File not found";
    case err::DeviceIO: return "Device I/O error";
    case err::DiskFull: return "Disk full";
    case err::PermissionDenied: return "Permission denied";
    case err::PathFileAccess: return "Path/File access error";
    case err::PathNotFound: return "Path not found";
    case err::ObjectNotSet: return "Object variable or With block variable not set";
    case err::InvalidFileFormat: return "Invalid file format";
    case err::InvalidPropertyValue: return "Invalid property value";
    case err::FormAlreadyDisplayed: return "Form already displayed; can't show modally";
    case err::NonModalOverModal: return "Can't show non-modal form when modal form is displayed";
    case err::InvalidPicture: return "Invalid picture";
    // Any number not listed, including 0 and application-defined numbers, gets this generic text.
    default: return "Application-defined or object-defined error";
    }
}

Error::Error(int32_t number) : Number(number), Description(ErrorDescription(number)) {}

// An empty description falls back to the usual one, so Error(53, "") reads "File not found".
Error::Error(int32_t number, std::string description)
    : Number(number), Description(description.empty() ? ErrorDescription(number) : std::move(description))
{
}

void Raise(int32_t number)
{
    throw Error(number);
}

void Raise(int32_t number, std::string description)
{
    throw Error(number, std::move(description));
}

std::string RuntimeErrorText(const Error& error)
{
    // Error 53 gives "Run-time error '53':", a blank line (CRLF pairs), then its description.
    return "Run-time error '" + std::to_string(error.Number) + "':\r\n\r\n" + error.Description;
}

void ErrObject::Clear()
{
    Number = 0;
    Description.clear();
}

void ErrObject::Raise(int32_t number, std::string description)
{
    // Throws without touching this object; its fields change only when skip mode catches the
    // error.
    vb::Raise(number, std::move(description));
}

void End()
{
    throw EndProgram{};
}

}  // namespace vb
