/*
 * Turns cause codes and errno values into typed exceptions whose text is complete before they are
 * thrown. Each constructor picks a base text, adds the file name through a shared helper and
 * stores the result, so what() only hands back a finished string. The two throw helpers construct
 * and throw by value.
 */
#include "platform/mfc/CException.h"

#include <cerrno>
#include <cstring>

namespace {

const char* ArchiveCauseText(int cause)
{
    switch (cause) {
    case CArchiveException::none:
        return "no error";
    case CArchiveException::genericException:
        return "archive error";
    case CArchiveException::readOnly:
        return "write to an archive opened for loading";
    case CArchiveException::endOfFile:
        return "unexpected end of archive";
    case CArchiveException::writeOnly:
        return "read from an archive opened for storing";
    case CArchiveException::badIndex:
        return "bad object or class reference in archive";
    case CArchiveException::badClass:
        return "unknown or unexpected class in archive";
    case CArchiveException::badSchema:
        return "unsupported class schema in archive";
    default:
        return "archive error";
    }
}

// An empty name leaves the text bare; otherwise "archive error" with the name a.dat becomes
// "archive error (a.dat)".
std::string WithName(const char* text, const CString& name)
{
    std::string s = text;
    if (!name.IsEmpty()) s += " (" + name.ToUtf8() + ")";
    return s;
}

}  // namespace

// The message reads m_strFileName, which is declared before message_ and so already filled; the
// fileName parameter has been moved from by then.
CArchiveException::CArchiveException(int cause, CString fileName)
    : m_cause(cause), m_strFileName(std::move(fileName)), message_(WithName(ArchiveCauseText(cause), m_strFileName))
{}

CFileException::CFileException(int cause, int osError, CString fileName)
    : m_cause(cause),
      m_lOsError(osError),
      m_strFileName(std::move(fileName)),
      message_(WithName(osError ? std::strerror(osError) : "file error", m_strFileName))
{}

// Several errors share one cause, so EROFS and EISDIR both become accessDenied; m_lOsError keeps
// the difference for callers that need it.
int CFileException::CauseFromErrno(int error)
{
    switch (error) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    case EIO:
        return hardIO;
    case ENOSPC:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

void AfxThrowArchiveException(int cause, const CString& fileName)
{
    throw CArchiveException(cause, fileName);
}

void AfxThrowFileException(int cause, int osError, const CString& fileName)
{
    throw CFileException(cause, osError, fileName);
}
