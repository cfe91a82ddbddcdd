/*
 * Checks that the version of the project file being read is shared state which a scope sets for
 * one read and restores if that read throws before Commit.
 */
#include "document/ProjectFileVersion.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ProjectFileVersion, AnswersCurrentOutsideARead)
{
    EXPECT_EQ(GetProjectFileVersion(), 115800);
}

TEST(ProjectFileVersion, ScopeSetsThenCommitLeavesCurrent)
{
    {
        ProjectFileVersionScope scope(94399);
        EXPECT_EQ(GetProjectFileVersion(), 94399);
        scope.Commit();
    }
    EXPECT_EQ(GetProjectFileVersion(), CURRENT_FILE_VERSION);
}

TEST(ProjectFileVersion, FailedReadRestoresThePreviousValue)
{
    // Differs from the current version, so restoring it can't be confused with a reset.
    SetProjectFileVersion(57);  // an outer read in progress
    try {
        ProjectFileVersionScope scope(62);
        throw std::runtime_error("archive error");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(GetProjectFileVersion(), 57);
    // Put back by hand, as the value outlives this test.
    SetProjectFileVersion(CURRENT_FILE_VERSION);
}
