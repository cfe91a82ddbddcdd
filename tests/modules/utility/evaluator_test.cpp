// The formula evaluator: operators, precedence, functions, variables and
// every error code against values worked out by hand; the buffers that
// bound a formula's length and nesting; numbers read the same under any
// locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "modules/utility/Evaluator.h"
#include "testkit/LocaleTest.h"

namespace {

// Feeds formula texts to Evaluator::Evaluate and checks three things it gives back: the returned
// error code, the result, and the assignment count written through the last two arguments. The
// rows of the table run on a fresh evaluator apiece, so no variable carries over from one to the
// next. The later tests keep one evaluator for a whole sequence, because their later calls read
// variables stored by earlier ones; their statements can't be reordered. Two tests also set
// environment variables and remove them at the end.
struct Case {
    const char* text;
    int error;
    double value;
};

// The value is what the evaluator must give on success (0.0 on error).
const Case kCases[] = {
    {"", Evaluator::kEmptyExpression, 0.0},
    {"   ", Evaluator::kEmptyExpression, 0.0},
    {"1+2*3", Evaluator::kOk, 7.0},
    {"(1+2)*3", Evaluator::kOk, 9.0},
    {"10-4-3", Evaluator::kOk, 3.0},
    {"24/4/3", Evaluator::kOk, 2.0},
    {"2*3^2", Evaluator::kOk, 18.0},
    {"2 3", Evaluator::kOk, 2.0},
    {"2 # 3", Evaluator::kSyntaxError, 0.0},
    {"-2^2", Evaluator::kOk, 4.0},
    {"2^3^2", Evaluator::kOk, 8.0},
    {"2*-3", Evaluator::kOk, -6.0},
    {"+4", Evaluator::kOk, 4.0},
    {"--2", Evaluator::kSyntaxError, 0.0},
    {"1/0", Evaluator::kDivisionByZero, 0.0},
    {"1/(3-3)", Evaluator::kDivisionByZero, 0.0},
    {"7 % 0", Evaluator::kDivisionByZero, 0.0},
    {"7 % 2.5", Evaluator::kOk, 2.0},
    {".5", Evaluator::kOk, 0.5},
    {"1.2.3", Evaluator::kOk, 1.2},
    {"PI", Evaluator::kOk, 3.141592653589793},
    {"E", Evaluator::kOk, 2.718281828459045},
    {"sin(0)", Evaluator::kOk, 0.0},
    {"sin (0)", Evaluator::kOk, 0.0},
    {"cos(pi)", Evaluator::kOk, -1.0},
    {"SQRT(16)+abs(-2)", Evaluator::kOk, 6.0},
    {"hypot(3,4)", Evaluator::kOk, 5.0},
    {"log10(1000)", Evaluator::kOk, 3.0},
    {"exp(0)+log(1)", Evaluator::kOk, 1.0},
    {"floor(-1.5)+ceil(1.5)", Evaluator::kOk, 0.0},
    {"deg(pi)", Evaluator::kOk, 180.0},
    {"max(1,2,3)", Evaluator::kWrongArgumentCount, 0.0},
    {"max(1)", Evaluator::kWrongArgumentCount, 0.0},
    {"max(,1)", Evaluator::kMissingArgument, 0.0},
    {"()", Evaluator::kMissingArgument, 0.0},
    {"(1", Evaluator::kUnbalancedParenthesis, 0.0},
    {"foo(1)", Evaluator::kUnknownFunction, 0.0},
    {"(a=)", Evaluator::kSyntaxError, 0.0},
    {"q", Evaluator::kUnknownVariable, 0.0},
    {"sgn(0)", Evaluator::kOk, 1.0},
    {"sgn(-0.1)", Evaluator::kOk, -1.0},
    {"min(2,2)", Evaluator::kOk, 2.0},
    {"max(2,2)", Evaluator::kOk, 2.0},
    {"min(-1,2)*max(-1,2)", Evaluator::kOk, -2.0},
    {"3 $", Evaluator::kSyntaxError, 0.0},
};

// The rows pin the order of evaluation: 10-4-3 groups from the left to 3, 24/4/3 to 2, and in -2^2
// the sign is applied before the power, giving 4.
TEST(Evaluator, TableOfFormulas)
{
    for (const Case& c : kCases) {
        Evaluator e;
        // No row expects -99, so an evaluator that leaves the result untouched fails, on the error
        // rows too, where 0.0 must be written.
        double result = -99.0;
        int assigned = -1;
        const int error = e.Evaluate(c.text, result, assigned);
        EXPECT_EQ(error, c.error) << c.text;
        // Allows a few units in the last place, since rows such as cos(pi) and deg(pi) go through
        // rounded arithmetic.
        EXPECT_DOUBLE_EQ(result, c.value) << c.text;
        // No successful row assigns a variable, so the count must be overwritten from -1 to 0; on
        // an error it is left unchecked.
        if (error == Evaluator::kOk) {
            EXPECT_EQ(assigned, 0) << c.text;
        } else {
            EXPECT_FALSE(Evaluator::Message(error).empty()) << c.text;
        }
    }
}

// Steps build on each other: a is stored, read back under another case, deleted, then looked up in
// vain.
TEST(Evaluator, AssignsReadsAndDeletesVariables)
{
    Evaluator e;
    double r = 0.0;
    int assigned = 0;
    EXPECT_EQ(e.Evaluate("a=5", r, assigned), Evaluator::kOk);
    EXPECT_EQ(r, 5.0);
    EXPECT_EQ(assigned, 1);
    // Upper-case A finds the variable stored as a: 5*2+1 = 11. The count must fall back to 0, so
    // it belongs to the latest call and isn't a running total.
    EXPECT_EQ(e.Evaluate("A*2+1", r, assigned), Evaluator::kOk);
    EXPECT_EQ(r, 11.0);
    EXPECT_EQ(assigned, 0);
    // An assignment with nothing after the equals sign deletes the variable; it still succeeds,
    // gives 0 and counts as an assignment.
    EXPECT_EQ(e.Evaluate("a=", r, assigned), Evaluator::kOk);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(assigned, 1);
    EXPECT_EQ(e.Evaluate("a", r, assigned), Evaluator::kUnknownVariable);
    // Deleting a variable that never existed.
    EXPECT_EQ(e.Evaluate("never=", r, assigned), Evaluator::kOk);
    EXPECT_EQ(assigned, 1);
    // A variable hides a constant of the same name.
    EXPECT_TRUE(e.SetVariable("pi", 3.0));
    EXPECT_EQ(e.Evaluate("pi", r, assigned), Evaluator::kOk);
    EXPECT_EQ(r, 3.0);
}

// The 17-letter name and its 15-letter beginning must reach the same variable, so two long names
// that differ only after the fifteenth letter would share one value.
TEST(Evaluator, NamesCountTheirFirstFifteenLetters)
{
    Evaluator e;
    double r = 0.0;
    int assigned = 0;
    EXPECT_EQ(e.Evaluate("abcdefghijklmnopq=4", r, assigned), Evaluator::kOk);
    EXPECT_EQ(e.Evaluate("abcdefghijklmno", r, assigned), Evaluator::kOk);
    EXPECT_EQ(r, 4.0);
    // A name far longer than any token buffer is read, not copied whole.
    const std::string long_name(200, 'z');
    EXPECT_EQ(e.Evaluate(long_name + "=2", r, assigned), Evaluator::kOk);
    EXPECT_EQ(e.Evaluate("zzzzzzzzzzzzzzz*3", r, assigned), Evaluator::kOk);
    EXPECT_EQ(r, 6.0);
}

// Fills the table with v0 to v49, each holding its own index, so v50 needs a slot that isn't
// there.
TEST(Evaluator, TheFiftyFirstVariableIsRefusedButReassignmentIsNot)
{
    Evaluator e;
    double r = 0.0;
    int assigned = 0;
    for (int i = 0; i < Evaluator::kMaxVariables; ++i) {
        std::string name = "v";
        name += std::to_string(i);
        ASSERT_TRUE(e.SetVariable(name, i)) << name;
    }
    EXPECT_EQ(e.Evaluate("v50=1", r, assigned), Evaluator::kTooManyVariables);
    // Overwriting v7 needs no new slot and works with the table full; the sum below is then 70+49
    // = 119.
    EXPECT_EQ(e.Evaluate("v7=70", r, assigned), Evaluator::kOk);
    EXPECT_EQ(e.Evaluate("v7+v49", r, assigned), Evaluator::kOk);
    EXPECT_EQ(r, 119.0);
}

// The name after the underscore is matched to the environment variable although the formula spells
// it in lower case.
TEST(Evaluator, UnderscoreNamesReadTheEnvironment)
{
    ::setenv("VN_EVAL_TEST", "2.5", 1);
    Evaluator e;
    double r = 0.0;
    int assigned = 0;
    EXPECT_EQ(e.Evaluate("_vn_eval_test*2", r, assigned), Evaluator::kOk);
    EXPECT_EQ(r, 5.0);
    // An assignment to the name does not hide the environment.
    EXPECT_EQ(e.Evaluate("_vn_eval_test=9", r, assigned), Evaluator::kOk);
    // The assignment of 9 was accepted, yet the read still gives the environment's 2.5.
    EXPECT_EQ(e.Evaluate("_vn_eval_test", r, assigned), Evaluator::kOk);
    EXPECT_EQ(r, 2.5);
    EXPECT_EQ(e.Evaluate("_vn_eval_missing", r, assigned), Evaluator::kUnknownVariable);
    ::unsetenv("VN_EVAL_TEST");
}

TEST(Evaluator, OverlongAndDeeplyNestedFormulasAreErrorsNotOverflows)
{
    Evaluator e;
    double r = -1.0;
    int assigned = 0;
    // The longest formula the working copy holds is evaluated ...
    std::string longest = "1";
    while (longest.size() + 2 <= Evaluator::kMaxTextLength) longest += "+1";
    ASSERT_LE(longest.size(), Evaluator::kMaxTextLength);
    EXPECT_EQ(e.Evaluate(longest, r, assigned), Evaluator::kOk);
    // One 1 stands at every second character, so the sum is (length+1)/2: "1+1+1" has 5 characters
    // and gives 3.
    EXPECT_EQ(r, static_cast<double>((longest.size() + 1) / 2));
    // ... one character more is refused.
    EXPECT_EQ(e.Evaluate(std::string(Evaluator::kMaxTextLength + 1, '1'), r, assigned), Evaluator::kTextTooLong);
    EXPECT_EQ(r, 0.0);
    // A number longer than a token buffer.
    EXPECT_EQ(e.Evaluate(std::string(250, '9'), r, assigned), Evaluator::kOk);
    // 250 nines are just under 1e250, which a double can hold; infinity is accepted as well.
    EXPECT_TRUE(std::isinf(r) || r > 1e249);
    // Only 201 characters, fewer than the 250 digits accepted above, so the error must come from
    // the nesting and not from the length.
    const std::string deep = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_EQ(e.Evaluate(deep, r, assigned), Evaluator::kNestedTooDeeply);
    const std::string calls = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "abs(";
        return s + "1" + std::string(40, ')');
    }();
    EXPECT_EQ(e.Evaluate(calls, r, assigned), Evaluator::kNestedTooDeeply);
    // A NUL ends the formula.
    EXPECT_EQ(e.Evaluate(std::string_view("2*3\0+1", 6), r, assigned), Evaluator::kOk);
    // The view's explicit length of 6 carries the NUL and the "+1" into the evaluator; 6 shows
    // that reading stopped at the NUL, where 7 would mean the tail was added.
    EXPECT_EQ(r, 6.0);
}

class EvaluatorLocale : public LocaleTest {};

// Covers both places where a number is read, the formula text and the environment value:
// 1.5*2+0.25 = 3.25. A reader that expected a decimal comma would stop at the point in either.
TEST_P(EvaluatorLocale, NumbersReadWithAPointUnderAnyLocale)
{
    ::setenv("VN_EVAL_LOCALE", "0.25", 1);
    Evaluator e;
    double r = 0.0;
    int assigned = 0;
    EXPECT_EQ(e.Evaluate("1.5*2+_vn_eval_locale", r, assigned), Evaluator::kOk);
    EXPECT_EQ(r, 3.25);
    ::unsetenv("VN_EVAL_LOCALE");
}

// Supplies the locales as parameters; without an instantiation the TEST_P body above would never
// run.
VN_INSTANTIATE_LOCALE_TESTS(EvaluatorLocale);

}  // namespace
