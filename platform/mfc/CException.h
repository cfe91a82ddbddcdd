#pragma once
// Exception types of the class library, thrown by value and caught by
// reference (catch (const CArchiveException& e)). All derive from
// std::exception so one handler at a C boundary catches every kind.

#include "platform/text/CString.h"

#include <exception>
#include <string>

class CException : public std::exception {
public:
    const char* what() const noexcept override { return "class library exception"; }
};

class CArchiveException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,  // also: too deeply nested objects, a class that cannot be stored
        readOnly = 2,          // tried to write into an archive opened for loading
        endOfFile = 3,         // the data ended (or is known not to be there)
        writeOnly = 4,         // tried to read from an archive opened for storing
        badIndex = 5,          // a class or object reference names no earlier entry of its kind
        badClass = 6,          // unknown class, not the requested class, or not creatable
        badSchema = 7,         // stored schema differs and the class is not versionable
    };

    explicit CArchiveException(int cause = none, CString fileName = CString());
    const char* what() const noexcept override { return message_.c_str(); }

    int m_cause;
    CString m_strFileName;

private:
    std::string message_;
};

class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, int osError = 0, CString fileName = CString());
    const char* what() const noexcept override { return message_.c_str(); }
    static int CauseFromErrno(int error);

    int m_cause;
    int m_lOsError;  // errno, or 0
    CString m_strFileName;

private:
    std::string message_;
};

[[noreturn]] void AfxThrowArchiveException(int cause, const CString& fileName = CString());
[[noreturn]] void AfxThrowFileException(int cause, int osError = 0, const CString& fileName = CString());
