/*
 * Checks a document's state when just constructed and after OnNewDocument, which builds a root
 * container titled Main, marks the document loaded and can be called again.
 */
#include "document/CVarnolaDocBase.h"

#include "document/CContainer.h"
#include "registry/Module_Info.h"
#include "testkit/ProjectBuilder.h"

#include <gtest/gtest.h>

TEST(Document, StartsEmptyWithItsDefaults)
{
    CVarnolaDocBase doc(nullptr);
    EXPECT_EQ(doc.GetRootContainer(), nullptr);
    EXPECT_EQ(doc.GetTopContainer(), nullptr);
    EXPECT_FALSE(doc.IsLoaded());
    // Differs from the 16 that a project file without a stored program count yields.
    EXPECT_EQ(doc.GetProgramCount(), 64);
    EXPECT_EQ(doc.GetFileVersion(), CURRENT_FILE_VERSION);
    EXPECT_FALSE(doc.GetCanMono());
    EXPECT_EQ(doc.GetPluginFlags(), 0);
}

TEST(Document, NewDocumentIsAnEmptyMainContainer)
{
    // Has to come before OnNewDocument, whose root container is expected to have the registered
    // type Container.
    vn::testkit::RegisterTestModuleTypes();
    CVarnolaDocBase doc(nullptr);
    EXPECT_EQ(doc.OnNewDocument(), 1);
    ASSERT_NE(doc.GetRootContainer(), nullptr);
    EXPECT_EQ(doc.GetRootContainer()->GetTitle(), CString(u"Main"));
    ASSERT_NE(doc.GetRootContainer()->GetType(), nullptr);
    EXPECT_EQ(doc.GetRootContainer()->GetType()->GetId(), CString(u"Container"));
    EXPECT_EQ(doc.GetRootContainer()->GetDocument(), &doc);
    EXPECT_TRUE(doc.IsLoaded());
    // The root holds no container yet: there is no patch.
    EXPECT_EQ(doc.GetTopContainer(), nullptr);
    // A second new document replaces the first.
    EXPECT_EQ(doc.OnNewDocument(), 1);
    EXPECT_NE(doc.GetRootContainer(), nullptr);
}
