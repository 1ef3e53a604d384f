// What the generator knows while it builds one function: the locals in scope with
// what the program is sure of about each (an array's count, a string's text), so that
// every call it makes stays within the contract: indices inside their arrays, no
// element or field read before it is stored, no zero divisor, no smallest int by -1,
// char_ord only of ASCII chars.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "program.h"
#include "random.h"

namespace qel::generator {

struct Known {
    int slot = 0;
    LocalType type = LocalType::integer;
    int record = -1;
    int count = 0;                    // an array's readable elements; a loop counter's bound
    std::optional<std::string> text;  // a string's, or the chars of an array made from one
    bool counter = false;             // a loop's counter: read, never assigned
};

class Builder {
  public:
    Builder(Random &random, Program &program, int function);

    // The statements of a function's body, or of _qel_main's (readline, endings).
    std::vector<Node> top_level(int count);
    Node function_body(int parameters);

  private:
    // Statements.
    void add_statement(std::vector<Node> &out, int depth);
    void add_nested_statement(std::vector<Node> &out, int depth);
    std::vector<Node> nested_block(int depth);
    void add_int_let(std::vector<Node> &out);
    void add_int_assignment(std::vector<Node> &out);
    void add_print(std::vector<Node> &out);
    void add_readline(std::vector<Node> &out);
    void add_join(std::vector<Node> &out);
    void add_int_array(std::vector<Node> &out);
    void add_built_string(std::vector<Node> &out);
    void add_string_copy(std::vector<Node> &out);
    void add_char_codes(std::vector<Node> &out);
    void add_record(std::vector<Node> &out);
    void add_held_address(std::vector<Node> &out);
    void add_held_store(std::vector<Node> &out);
    void add_element_store(std::vector<Node> &out);
    void add_field_store(std::vector<Node> &out);
    void add_if(std::vector<Node> &out, int depth);
    void add_loop(std::vector<Node> &out, int depth);
    void add_reprint(std::vector<Node> &out);
    void add_failing_ending(std::vector<Node> &out);

    // Expressions.
    Node int_expression(int depth);
    Node int_leaf();
    Node division(int depth);
    std::optional<Node> element_read();
    std::optional<Node> field_read(int kind);
    std::optional<Node> ascii_ord();
    std::optional<Node> function_call(int depth);
    Node char_expression();
    Node string_expression(int depth);
    std::optional<std::string> text_of(const Node &string) const;
    Node index_into(const Known &array);

    // Locals and literals.
    int new_local(LocalType type, int record = -1);
    Known &declare(LocalType type, int record = -1);
    std::vector<const Known *> locals_of(LocalType type) const;
    std::vector<const Known *> counters_up_to(int count) const;
    Node literal(const std::string &text);
    std::string any_text();
    std::int32_t any_int();
    std::string new_line();
    void open_scope() { scopes_.emplace_back(); }
    void close_scope() { scopes_.pop_back(); }

    Random &random_;
    Program &program_;
    int function_;
    std::vector<std::vector<Known>> scopes_;
};

}  // namespace qel::generator
