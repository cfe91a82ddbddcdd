/*
 * Holds a ScopedLocale for the length of each parameterised test and builds test names from the
 * locale names.
 */
#pragma once
// A fixture whose tests run once per locale of vn::testkit::kTableLocales;
// skipped where the locale is not installed.

#include <gtest/gtest.h>
#include <cctype>
#include <memory>
#include <string>

#include "testkit/ScopedLocale.h"

class LocaleTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        locale_ = std::make_unique<vn::testkit::ScopedLocale>(GetParam());
        // Skipping in SetUp keeps the test body from running under the wrong locale.
        if (!locale_->ok()) GTEST_SKIP() << "locale " << GetParam() << " is not installed";
    }
    void TearDown() override { locale_.reset(); }

private:
    std::unique_ptr<vn::testkit::ScopedLocale> locale_;
};

inline std::string LocaleTestName(const testing::TestParamInfo<const char*>& info)
{
    std::string name;
    for (const char* p = info.param; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    // Test names allow no dots or hyphens: "de_DE.UTF-8" becomes "de_DE_UTF_8". The cast matters
    // because isalnum is undefined for negative char values.
    return name;
}

#define VN_INSTANTIATE_LOCALE_TESTS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Locales, Suite, testing::ValuesIn(vn::testkit::kTableLocales), LocaleTestName)
