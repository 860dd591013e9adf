// Parser and evaluator of filter expressions.
#include "filter.h"

#include <cmath>

#include "db/dataset.h"
#include "db/errors.h"
#include "text_util.h"

namespace db::detail {
namespace {

// Turns a filter text into a tree of conditions that can be tested against a dataset's active
// record. The Lexer splits the whole text into tokens first; the Parser then walks them by
// recursive descent, one method for each level of precedence, and builds Comparison, NullTest,
// Logical and Not nodes. Nodes own their children and copies of their texts, so the tree does not
// depend on the filter text once parsing ends. Syntax errors surface while parsing, whereas fields
// are looked up by name only when a condition is tested.
enum class Tok { kEnd, kIdent, kString, kNumber, kOp, kLParen, kRParen };

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  std::vector<Token> All() {
    std::vector<Token> out;
    for (;;) {
      Token t = Next();
      out.push_back(t);
      // The end token is stored as well; the parser relies on it as a stop mark.
      if (t.kind == Tok::kEnd) break;
    }
    return out;
  }

 private:
  [[noreturn]] void Fail() const {
    throw errors::Error("", "Invalid filter expression: " + std::string(text_));
  }

  Token Next() {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
    if (pos_ >= text_.size()) return {Tok::kEnd, ""};
    char c = text_[pos_];
    if (c == '\'') {
      std::string value;
      ++pos_;
      // A doubled quote stands for one quote inside the text, so 'O''Brien' gives O'Brien.
      // Reaching the end before the closing quote is an error.
      for (;;) {
        if (pos_ >= text_.size()) Fail();
        if (text_[pos_] == '\'') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            value += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        value += text_[pos_++];
      }
      return {Tok::kString, value};
    }
    // Delimited names may hold spaces and other signs. There is no escape: the first closing sign
    // ends the name.
    if (c == '[' || c == '"') {
      char close = c == '[' ? ']' : '"';
      std::size_t end = text_.find(close, pos_ + 1);
      if (end == std::string_view::npos) Fail();
      Token t{Tok::kIdent, std::string(text_.substr(pos_ + 1, end - pos_ - 1))};
      pos_ = end + 1;
      return t;
    }
    if (c == '(') return ++pos_, Token{Tok::kLParen, "("};
    if (c == ')') return ++pos_, Token{Tok::kRParen, ")"};
    if (c == '=') return ++pos_, Token{Tok::kOp, "="};
    if (c == '<' || c == '>') {
      std::string op(1, c);
      ++pos_;
      // Joins two-character operators: <=, >= and <>. The sequence =< stays two tokens, which the
      // parser rejects.
      if (pos_ < text_.size() && (text_[pos_] == '=' || (c == '<' && text_[pos_] == '>'))) {
        op += text_[pos_++];
      }
      return {Tok::kOp, op};
    }
    // The grammar has no arithmetic, so a minus can only be a sign. A lone "-" passes here and
    // fails later, when ParseOperand converts it.
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
      std::size_t start = pos_++;
      while (pos_ < text_.size() &&
             ((text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '.')) {
        ++pos_;
      }
      return {Tok::kNumber, std::string(text_.substr(start, pos_ - start))};
    }
    // Bytes from 0x80 up are accepted so that UTF-8 names work unquoted. Digits and dots may
    // follow the first character but not start a name.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
        static_cast<unsigned char>(c) >= 0x80) {
      std::size_t start = pos_;
      while (pos_ < text_.size() &&
             ((text_[pos_] >= 'A' && text_[pos_] <= 'Z') ||
              (text_[pos_] >= 'a' && text_[pos_] <= 'z') ||
              (text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '_' ||
              text_[pos_] == '.' || static_cast<unsigned char>(text_[pos_]) >= 0x80)) {
        ++pos_;
      }
      return {Tok::kIdent, std::string(text_.substr(start, pos_ - start))};
    }
    Fail();
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// An operand: a field's value or a literal.
struct Operand {
  std::string field;  // "" for a literal
  Variant literal;

  Variant Value(const TDataSet& ds) const {
    // The lookup happens at each test, so one parsed filter follows the dataset from record to
    // record.
    return field.empty() ? literal : ds.FieldByName(field).Value();
  }
};

class Comparison : public FilterExpression {
 public:
  Comparison(Operand l, std::string op, Operand r)
      : left_(std::move(l)), op_(std::move(op)), right_(std::move(r)) {}

  bool Test(const TDataSet& ds) const override {
    Variant a = left_.Value(ds);
    Variant b = right_.Value(ds);
    // Null follows two-valued logic, not SQL's: = holds when both sides are null and <> when
    // exactly one is. Price <> 5 is therefore true for a null Price, while Price < 5 is false.
    if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) {
      if (op_ == "=") return a.IsNullOrEmpty() && b.IsNullOrEmpty();
      if (op_ == "<>") return a.IsNullOrEmpty() != b.IsNullOrEmpty();
      return false;
    }
    int cmp = 0;
    const bool textual = a.IsText() || b.IsText();
    // Texts are compared as texts only if neither side is a number. The text '10' against the
    // number 9 compares as 10 > 9, whereas '10' against '9' sorts lower.
    if (textual && !(a.IsInteger() || a.IsFloat()) && !(b.IsInteger() || b.IsFloat())) {
      std::string x = a.ToText(), y = b.ToText();
      // Only the right side can be a pattern. For 'Sm*' the first two characters are compared, so
      // Smith matches and S does not; a lone '*' matches any text that is not null. With < or >
      // the star is an ordinary character.
      if (!y.empty() && y.back() == '*' && (op_ == "=" || op_ == "<>")) {
        bool starts = x.compare(0, y.size() - 1, y, 0, y.size() - 1) == 0;
        return op_ == "=" ? starts : !starts;
      }
      // The order is by bytes, so upper and lower case differ.
      cmp = x < y ? -1 : (x > y ? 1 : 0);
    } else {
      double x = a.AsDouble(), y = b.AsDouble();
      cmp = x < y ? -1 : (x > y ? 1 : 0);
    }
    if (op_ == "=") return cmp == 0;
    if (op_ == "<>") return cmp != 0;
    if (op_ == "<") return cmp < 0;
    if (op_ == "<=") return cmp <= 0;
    if (op_ == ">") return cmp > 0;
    // The lexer produces six operators and five are handled above, so >= is what remains.
    return cmp >= 0;
  }

 private:
  Operand left_;
  std::string op_;
  Operand right_;
};

class NullTest : public FilterExpression {
 public:
  NullTest(Operand o, bool negate) : operand_(std::move(o)), negate_(negate) {}
  bool Test(const TDataSet& ds) const override {
    // Comparing with negate_ flips the answer for IS NOT NULL.
    return operand_.Value(ds).IsNullOrEmpty() != negate_;
  }

 private:
  Operand operand_;
  bool negate_;
};

class Logical : public FilterExpression {
 public:
  Logical(std::unique_ptr<FilterExpression> l, bool is_and, std::unique_ptr<FilterExpression> r)
      : left_(std::move(l)), is_and_(is_and), right_(std::move(r)) {}
  bool Test(const TDataSet& ds) const override {
    // The right side is not evaluated when the left one decides the result.
    return is_and_ ? (left_->Test(ds) && right_->Test(ds)) : (left_->Test(ds) || right_->Test(ds));
  }

 private:
  std::unique_ptr<FilterExpression> left_;
  bool is_and_;
  std::unique_ptr<FilterExpression> right_;
};

class Not : public FilterExpression {
 public:
  explicit Not(std::unique_ptr<FilterExpression> e) : e_(std::move(e)) {}
  // A plain inversion: when Price is null, Price > 5 is false and so NOT Price > 5 is true.
  bool Test(const TDataSet& ds) const override { return !e_->Test(ds); }

 private:
  std::unique_ptr<FilterExpression> e_;
};

class Parser {
 public:
  Parser(std::string_view text) : text_(text), tokens_(Lexer(text).All()) {}

  std::unique_ptr<FilterExpression> Parse() {
    auto e = ParseOr();
    // Anything left after a complete condition is an error, such as the B in A = 1 B.
    if (Peek().kind != Tok::kEnd) Fail();
    return e;
  }

 private:
  [[noreturn]] void Fail() const {
    throw errors::Error("", "Invalid filter expression: " + std::string(text_));
  }
  // Stays in range because the position advances only past a token that was recognised, and the
  // end token is never consumed.
  const Token& Peek() const { return tokens_[pos_]; }
  bool IsWord(const char* word) const {
    return Peek().kind == Tok::kIdent && rtl::SameText(Peek().text, word);
  }

  // The loosest level: A = 1 OR B = 2 AND C = 3 groups as A = 1 OR (B = 2 AND C = 3), since each
  // side is read by ParseAnd.
  std::unique_ptr<FilterExpression> ParseOr() {
    auto left = ParseAnd();
    while (IsWord("OR")) {
      ++pos_;
      left = std::make_unique<Logical>(std::move(left), false, ParseAnd());
    }
    return left;
  }

  std::unique_ptr<FilterExpression> ParseAnd() {
    auto left = ParseNot();
    while (IsWord("AND")) {
      ++pos_;
      left = std::make_unique<Logical>(std::move(left), true, ParseNot());
    }
    return left;
  }

  // NOT covers just the next condition or group, so NOT A = 1 AND B = 2 means (NOT A = 1) AND B =
  // 2.
  std::unique_ptr<FilterExpression> ParseNot() {
    if (IsWord("NOT")) {
      ++pos_;
      return std::make_unique<Not>(ParseNot());
    }
    // A parenthesis opens a group of conditions, not an operand, so (A) = 1 is rejected.
    if (Peek().kind == Tok::kLParen) {
      ++pos_;
      auto e = ParseOr();
      if (Peek().kind != Tok::kRParen) Fail();
      ++pos_;
      return e;
    }
    Operand left = ParseOperand();
    if (IsWord("IS")) {
      ++pos_;
      bool negate = false;
      if (IsWord("NOT")) {
        ++pos_;
        negate = true;
      }
      if (!IsWord("NULL")) Fail();
      ++pos_;
      return std::make_unique<NullTest>(std::move(left), negate);
    }
    if (Peek().kind != Tok::kOp) Fail();
    std::string op = tokens_[pos_++].text;
    return std::make_unique<Comparison>(std::move(left), op, ParseOperand());
  }

  Operand ParseOperand() {
    const Token& t = Peek();
    Operand o;
    switch (t.kind) {
      case Tok::kString:
        o.literal = Variant(t.text);
        break;
      case Tok::kNumber:
        try {
          o.literal = Variant(std::stod(t.text));
        } catch (const std::exception&) {
          Fail();
        }
        break;
      case Tok::kIdent:
        // Only the unquoted word is null; 'NULL' in quotes arrives as a string token. A = NULL
        // therefore acts like A IS NULL, through the null rules in Comparison.
        if (rtl::SameText(t.text, "NULL")) {
          o.literal = Variant::Null();
        } else {
          o.field = t.text;
        }
        break;
      default:
        Fail();
    }
    ++pos_;
    return o;
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<FilterExpression> FilterExpression::Parse(std::string_view text) {
  return Parser(text).Parse();
}

}  // namespace db::detail
