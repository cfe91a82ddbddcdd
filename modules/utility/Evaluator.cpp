/*
 * Evaluates arithmetic text by recursive descent, computing values while it reads and building no
 * tree. Evaluate copies the text in lower case, Next cuts it into tokens, and Statement, Sum,
 * Product, Power, Signed and Primary each handle one level of precedence; brackets and function
 * arguments lead back to Statement. Between these methods the current token is the first one not
 * yet used. The first error is kept, after which Next stands still and the levels return 0 until
 * Evaluate reports the code. Variables outlive a call, while the reading state is reset by each
 * one.
 */
#include "modules/utility/Evaluator.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include <unistd.h>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;
// Size of the argument array in Call; it must not be less than the largest count in kFunctions.
constexpr int kMaxArguments = 4;

// `apply` reads as many elements as `arguments` says, and Call checks the count before calling it.
struct Function {
    std::string_view name;
    int arguments;
    double (*apply)(const double* a);
};

// Searched in this order by exact name.
constexpr Function kFunctions[] = {
    {"sin", 1, [](const double* a) { return std::sin(a[0]); }},
    {"cos", 1, [](const double* a) { return std::cos(a[0]); }},
    {"tan", 1, [](const double* a) { return std::tan(a[0]); }},
    {"asin", 1, [](const double* a) { return std::asin(a[0]); }},
    {"acos", 1, [](const double* a) { return std::acos(a[0]); }},
    {"atan", 1, [](const double* a) { return std::atan(a[0]); }},
    {"sinh", 1, [](const double* a) { return std::sinh(a[0]); }},
    {"cosh", 1, [](const double* a) { return std::cosh(a[0]); }},
    {"tanh", 1, [](const double* a) { return std::tanh(a[0]); }},
    {"exp", 1, [](const double* a) { return std::exp(a[0]); }},
    {"log", 1, [](const double* a) { return std::log(a[0]); }},
    {"log10", 1, [](const double* a) { return std::log10(a[0]); }},
    {"sqrt", 1, [](const double* a) { return std::sqrt(a[0]); }},
    {"floor", 1, [](const double* a) { return std::floor(a[0]); }},
    {"ceil", 1, [](const double* a) { return std::ceil(a[0]); }},
    {"abs", 1, [](const double* a) { return std::fabs(a[0]); }},
    {"hypot", 2, [](const double* a) { return std::hypot(a[0], a[1]); }},
    {"deg", 1, [](const double* a) { return a[0] * 180.0 / kPi; }},
    {"rad", 1, [](const double* a) { return a[0] * kPi / 180.0; }},
    {"sgn", 1, [](const double* a) { return a[0] >= 0.0 ? 1.0 : -1.0; }},
    {"min", 2, [](const double* a) { return a[1] > a[0] ? a[0] : a[1]; }},
    {"max", 2, [](const double* a) { return a[0] > a[1] ? a[0] : a[1]; }},
};

struct Constant {
    std::string_view name;
    double value;
};

// Lookup tries variables first, so after pi=3 the name gives 3, and clearing it with "pi=" brings
// the constant back.
constexpr Constant kConstants[] = {{"pi", kPi}, {"e", kE}};

// Indexed by error code.
constexpr std::string_view kMessages[] = {
    "",
    "Syntax error",
    "Unbalanced parenthesis",
    "Division by zero",
    "Unknown variable",
    "Maximum variables exceeded",
    "Unrecognised funtion",
    "Wrong number of arguments to funtion",
    "Missing an argument",
    "Empty expression",
    "Expression too long",
    "Expression nested too deeply",
};

constexpr bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t';
}

constexpr bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

constexpr bool IsLower(char c) noexcept
{
    return c >= 'a' && c <= 'z';
}

// Changes ASCII letters only; other bytes pass through and the process locale has no influence.
constexpr char ToLower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The terminating zero is not in the set, so Next must test for the end separately.
constexpr bool IsDelimiterChar(char c) noexcept
{
    return std::string_view("+-*/%^(),=").find(c) != std::string_view::npos;
}

// The longest valid decimal prefix of a run of digits and points: "1.2.3"
// reads 1.2, a lone point 0. Too many digits for a double read as infinity
// (the text is too short for a value too small for one).
double ReadNumberToken(std::string_view token) noexcept
{
    double value = 0.0;
    // Fixed format is enough because Next puts only digits and points in a number token.
    const auto r = std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
    return r.ec == std::errc() ? value : 0.0;
}

// The C library's decimal conversion in the "C" locale, whatever the
// process locale: leading white space, a sign, digits with a point and an
// exponent; 0 when no number begins the text.
double ReadEnvironmentNumber(std::string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);
    // One sign has been taken already. from_chars accepts a minus of its own, so without this test
    // "--5" would read as 5.
    if (rest.empty() || rest.front() == '+' || rest.front() == '-') return 0.0;
    double value = 0.0;
    const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    // from_chars leaves the value untouched when out of range, so the sign of the exponent
    // decides: 1e-999 becomes 0 and 1e999 infinity.
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow unless the exponent is negative.
        const size_t exponent = rest.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < rest.size() && rest[exponent + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLower(a[i]) != ToLower(b[i])) return false;
    return true;
}

}  // namespace

std::string_view Evaluator::Message(int code) noexcept
{
    // The table must have an entry for each error code, in the same order; a code outside it gives
    // an empty view.
    if (code < 0 || static_cast<size_t>(code) >= std::size(kMessages)) return {};
    return kMessages[code];
}

// Cuts the name at kNameLength and fills the rest with zeros, so whole arrays can be compared.
// Names that differ only after that length are the same name.
Evaluator::Name Evaluator::MakeName(std::string_view text) noexcept
{
    Name name{};
    const size_t n = std::min(text.size(), kNameLength);
    for (size_t i = 0; i < n && text[i] != '\0'; ++i) name[i] = text[i];
    return name;
}

int Evaluator::FindVariable(const Name& name) const noexcept
{
    // An empty name marks a free slot, so searching for one would find a slot that holds no
    // variable.
    if (name[0] == '\0') return -1;
    for (int i = 0; i < kMaxVariables; ++i)
        if (variables_[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

bool Evaluator::SetVariable(std::string_view text, double value) noexcept
{
    const Name name = MakeName(text);
    if (name[0] == '\0') return false;
    // Removing the old entry first keeps names unique and frees a slot, so changing an existing
    // variable succeeds even when the table is full.
    ClearVariable(text);
    for (Variable& v : variables_) {
        if (v.name[0] != '\0') continue;
        v.name = name;
        v.value = value;
        return true;
    }
    return false;
}

bool Evaluator::ClearVariable(std::string_view text) noexcept
{
    const int i = FindVariable(MakeName(text));
    if (i < 0) return false;
    // An empty entry makes the slot available to SetVariable again.
    variables_[static_cast<size_t>(i)] = Variable{};
    return true;
}

bool Evaluator::GetValue(std::string_view text, double& value) const noexcept
{
    return Lookup(MakeName(text), value);
}

bool Evaluator::Lookup(const Name& name, double& value) const noexcept
{
    const std::string_view text(name.data());
    // Names starting with an underscore are answered by the environment alone, without trying
    // variables or constants.
    if (!text.empty() && text.front() == '_') return ReadEnvironment(text.substr(1), value);
    if (const int i = FindVariable(name); i >= 0) {
        value = variables_[static_cast<size_t>(i)].value;
        return true;
    }
    for (const Constant& c : kConstants) {
        if (c.name != text) continue;
        value = c.value;
        return true;
    }
    return false;
}

// Case is ignored because Evaluate has lowered the expression: _columns finds COLUMNS=80 and gives
// 80. The first match wins, and one whose text holds no number still succeeds, with 0.
bool Evaluator::ReadEnvironment(std::string_view name, double& value) noexcept
{
    if (name.empty()) return false;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view e(*entry);
        const size_t equals = e.find('=');
        if (equals == std::string_view::npos || !EqualIgnoringCase(e.substr(0, equals), name)) continue;
        value = ReadEnvironmentNumber(e.substr(equals + 1));
        return true;
    }
    return false;
}

int Evaluator::Evaluate(const char* text, double& result, int& assigned) noexcept
{
    // A null pointer is treated as empty text and ends as kEmptyExpression.
    return Evaluate(text ? std::string_view(text) : std::string_view(), result, assigned);
}

int Evaluator::Evaluate(std::string_view text, double& result, int& assigned) noexcept
{
    // Set before anything can fail, so a failed call leaves 0 here. `assigned` is written only on
    // success.
    result = 0.0;
    if (const size_t end = text.find('\0'); end != std::string_view::npos) text = text.substr(0, end);
    if (text.size() > kMaxTextLength) return kTextTooLong;
    for (size_t i = 0; i < text.size(); ++i) text_[i] = ToLower(text[i]);
    // The scanning loops have no bounds test and rely on this zero to stop.
    text_[text.size()] = '\0';
    position_ = 0;
    error_ = kOk;
    depth_ = 0;
    assigned_ = false;
    SkipBlanks();
    Next();
    if (Failed()) return error_;
    if (token_ == Token::kEnd) return kEmptyExpression;
    // Text left after the statement is not an error: "2 3" gives 2.
    const double value = Statement();
    if (Failed()) return error_;
    result = value;
    assigned = assigned_ ? 1 : 0;
    return kOk;
}

void Evaluator::Fail(int code) noexcept
{
    // Later errors are mostly consequences of the first, so they do not replace it.
    if (error_ == kOk) error_ = code;
}

void Evaluator::SkipBlanks() noexcept
{
    while (IsBlank(text_[position_])) ++position_;
}

void Evaluator::Next() noexcept
{
    // After an error the token stays as it is, so callers may go on calling Next without reading
    // further.
    if (Failed()) return;
    const size_t start = position_;
    const char c = text_[start];
    if (c == '\0') {
        token_ = Token::kEnd;
        token_text_ = {};
        return;
    }
    if (IsDelimiterChar(c)) {
        token_ = Token::kDelimiter;
        ++position_;
    } else if (IsDigit(c) || c == '.') {
        token_ = Token::kNumber;
        while (IsDigit(text_[position_]) || text_[position_] == '.') ++position_;
    } else if (IsLower(c) || c == '_') {
        token_ = Token::kName;
        while (IsLower(text_[position_]) || IsDigit(text_[position_]) || text_[position_] == '_') ++position_;
    } else {
        Fail(kSyntaxError);
        return;
    }
    token_text_ = std::string_view(text_.data() + start, position_ - start);
    // Leaves position_ at the start of the next token, where the following call begins without
    // skipping blanks.
    SkipBlanks();
}

// Handles name=sum, or a plain sum. As brackets also come here, (a=2)*a stores 2 first and then
// gives 4.
double Evaluator::Statement() noexcept
{
    if (Failed()) return 0.0;
    if (token_ != Token::kName || Peek() != '=') return Sum();
    // Copied now, because the next token replaces token_text_.
    const Name name = MakeName(token_text_);
    Next();  // the name
    Next();  // the "="
    if (Failed()) return 0.0;
    if (token_ == Token::kEnd) {
        // Nothing after the "=" deletes the variable. This counts as an assignment with value 0,
        // even if the name was not set.
        ClearVariable(name.data());
        assigned_ = true;
        return 0.0;
    }
    // A sum, not a statement: a=b=1 reads b and leaves the rest.
    const double value = Sum();
    if (Failed()) return 0.0;
    if (!SetVariable(name.data(), value)) {
        Fail(kTooManyVariables);
        return 0.0;
    }
    assigned_ = true;
    return value;
}

// Works from left to right: 10-4-3 is 6-3 = 3.
double Evaluator::Sum() noexcept
{
    double value = Product();
    while (!Failed() && (IsDelimiter('+') || IsDelimiter('-'))) {
        // The operator is noted before Next moves past it.
        const bool add = IsDelimiter('+');
        Next();
        const double right = Product();
        value = add ? value + right : value - right;
    }
    return Failed() ? 0.0 : value;
}

double Evaluator::Product() noexcept
{
    double value = Power();
    while (!Failed() && (IsDelimiter('*') || IsDelimiter('/') || IsDelimiter('%'))) {
        const char op = token_text_.front();
        Next();
        const double right = Power();
        if (Failed()) break;
        if (op == '*') {
            value *= right;
            continue;
        }
        // A NaN divisor does not compare equal to 0.
        if (right == 0.0) {
            Fail(kDivisionByZero);
            break;
        }
        // std::fmod takes the sign of the dividend, so -7%4 is -3. The zero test above covers "%"
        // as well as "/".
        value = op == '/' ? value / right : std::fmod(value, right);
    }
    return Failed() ? 0.0 : value;
}

// The sign binds tighter than "^", because the base is read by Signed: -2^2 is pow(-2, 2) = 4. The
// exponent may have a sign too, so 2^-1 is 0.5.
double Evaluator::Power() noexcept
{
    const double base = Signed();
    if (Failed() || !IsDelimiter('^')) return Failed() ? 0.0 : base;
    // One "^" only: in 2^3^2 the second ends the statement.
    Next();
    const double exponent = Signed();
    return Failed() ? 0.0 : std::pow(base, exponent);
}

// Takes one sign at most; in --2 the second minus reaches Primary and is a syntax error.
double Evaluator::Signed() noexcept
{
    bool negative = false;
    if (IsDelimiter('+') || IsDelimiter('-')) {
        negative = IsDelimiter('-');
        Next();
    }
    const double value = Primary();
    return negative ? -value : value;
}

double Evaluator::Primary() noexcept
{
    if (Failed()) return 0.0;
    if (IsDelimiter('(')) {
        // Limits the recursion, and so the stack used, for brackets and calls together. Error
        // paths may leave the count raised, as Evaluate resets it.
        if (++depth_ > kMaxNesting) {
            Fail(kNestedTooDeeply);
            return 0.0;
        }
        Next();
        // "()" fails here, and Statement then returns 0 at once.
        if (IsDelimiter(')')) Fail(kMissingArgument);
        const double value = Statement();
        if (!Failed() && !IsDelimiter(')')) Fail(kUnbalancedParenthesis);
        Next();
        --depth_;
        return Failed() ? 0.0 : value;
    }
    if (token_ == Token::kNumber) {
        const double value = ReadNumberToken(token_text_);
        Next();
        return Failed() ? 0.0 : value;
    }
    if (token_ == Token::kName) {
        // A name followed by "(" is a call even when a variable has the same name.
        if (Peek() == '(') return Call(token_text_);
        double value = 0.0;
        if (!Lookup(MakeName(token_text_), value)) {
            Fail(kUnknownVariable);
            return 0.0;
        }
        Next();
        return Failed() ? 0.0 : value;
    }
    // Reached when a value is expected but the text ends or an operator stands there, as in "2+".
    Fail(kSyntaxError);
    return 0.0;
}

double Evaluator::Call(std::string_view name) noexcept
{
    const Function* function = nullptr;
    const Name wanted = MakeName(name);
    for (const Function& f : kFunctions)
        if (f.name == std::string_view(wanted.data())) {
            function = &f;
            break;
        }
    if (!function) {
        Fail(kUnknownFunction);
        return 0.0;
    }
    if (++depth_ > kMaxNesting) {
        Fail(kNestedTooDeeply);
        return 0.0;
    }
    Next();  // the name; the token is now "("
    double arguments[kMaxArguments] = {};
    int count = 0;
    do {
        // Passes the "(" on the first round and the "," on later ones. A "," or ")" straight after
        // it means an empty argument, as in sin() or min(1,).
        Next();
        if (IsDelimiter(',') || IsDelimiter(')')) Fail(kMissingArgument);
        // The loop stops at kMaxArguments, so the array cannot overflow. max(1,2,3) is read in
        // full and then fails the count check, 3 against 2.
        arguments[count++] = Statement();
    } while (!Failed() && IsDelimiter(',') && count < kMaxArguments);
    // Normally the ")"; a call whose ")" is missing at the end is accepted.
    Next();
    --depth_;
    if (!Failed() && count != function->arguments) Fail(kWrongArgumentCount);
    // Reached with the exact count, so `apply` sees only values that were read.
    return Failed() ? 0.0 : function->apply(arguments);
}
