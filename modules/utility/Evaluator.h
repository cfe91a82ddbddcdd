#pragma once
// A one-line arithmetic formula evaluated in double precision while it is
// parsed (recursive descent, no parse tree): numbers, + - * / % ^,
// parentheses, a fixed table of functions, the constants pi and e, up to 50
// variables of the evaluator's own and, through names that begin with "_",
// the process environment. Letters are case-blind.
//
// Errors travel as codes, never as exceptions, so the audio thread may
// evaluate (the formula wave shaper fills its table there). An evaluator
// keeps all its state in itself: distinct evaluators may run on different
// threads at once; one evaluator is used by one thread at a time. Nothing
// allocates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class Evaluator {
public:
    enum Error : int {
        kOk = 0,
        kSyntaxError = 1,
        kUnbalancedParenthesis = 2,
        kDivisionByZero = 3,
        kUnknownVariable = 4,
        kTooManyVariables = 5,
        kUnknownFunction = 6,
        kWrongArgumentCount = 7,
        kMissingArgument = 8,
        kEmptyExpression = 9,
        // Longer than the working copy holds (kMaxTextLength).
        kTextTooLong = 10,
        // More parentheses and calls inside each other than kMaxNesting.
        kNestedTooDeeply = 11,
    };
    static constexpr int kMaxVariables = 50;
    // Characters of a name that count; the rest of a longer name is read and
    // ignored.
    static constexpr size_t kNameLength = 15;
    static constexpr size_t kMaxTextLength = 299;
    // Bounds the recursion, so that a formula cannot use up the stack of the
    // thread that evaluates it.
    static constexpr int kMaxNesting = 32;

    Evaluator() noexcept = default;
    virtual ~Evaluator() = default;

    // Evaluates one statement of the text (a NUL ends it early). result: the
    // value, 0.0 on any error; assigned: 1 when the statement assigned or
    // deleted a variable, else 0 (written on success only). Returns the
    // error code, kOk on success.
    int Evaluate(std::string_view text, double& result, int& assigned) noexcept;
    int Evaluate(const char* text, double& result, int& assigned) noexcept;

    // Replaces any variable of that name (its first kNameLength characters)
    // by the value, in the free slot of lowest index; false when every slot
    // is in use.
    bool SetVariable(std::string_view name, double value) noexcept;
    // Frees the variable's slot; false when there is none.
    bool ClearVariable(std::string_view name) noexcept;
    // A name beginning with "_" reads only the environment variable named by
    // the rest (any case); other names read a variable, then a constant.
    bool GetValue(std::string_view name, double& value) const noexcept;

    // The message text of an error code; empty for kOk and unknown codes.
    static std::string_view Message(int code) noexcept;

private:
    enum class Token { kEnd, kName, kDelimiter, kNumber };
    using Name = std::array<char, kNameLength + 1>;
    struct Variable {
        Name name{};  // empty: a free slot
        double value = 0.0;
    };

    static Name MakeName(std::string_view text) noexcept;
    int FindVariable(const Name& name) const noexcept;
    bool Lookup(const Name& name, double& value) const noexcept;
    static bool ReadEnvironment(std::string_view name, double& value) noexcept;

    // The scanner: reads one token and skips the blanks after it.
    void Next() noexcept;
    void SkipBlanks() noexcept;
    char Peek() const noexcept { return text_[position_]; }
    bool IsDelimiter(char c) const noexcept { return token_ == Token::kDelimiter && token_text_.front() == c; }
    // Records the first error; everything after it unwinds without effect.
    void Fail(int code) noexcept;
    bool Failed() const noexcept { return error_ != kOk; }

    double Statement() noexcept;
    double Sum() noexcept;
    double Product() noexcept;
    double Power() noexcept;
    double Signed() noexcept;
    double Primary() noexcept;
    double Call(std::string_view name) noexcept;

    std::array<Variable, kMaxVariables> variables_{};
    // The working copy of the formula, folded to lower case, NUL-ended.
    std::array<char, kMaxTextLength + 1> text_{};
    size_t position_ = 0;
    Token token_ = Token::kEnd;
    std::string_view token_text_;
    int error_ = kOk;
    int depth_ = 0;
    bool assigned_ = false;
};
