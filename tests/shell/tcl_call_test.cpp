// The Tcl boundary: texts in and out unchanged, commands never parsed as
// script, Tcl errors as Failures, commands created from C++.

#include "shell/tcl_call.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/form_state.hpp"
#include "workbook/failure.hpp"

namespace brelvo::tcl {
namespace {

class TclTest : public ::testing::Test {
protected:
    TclTest() : interp_(Tcl_CreateInterp()) {}
    ~TclTest() override { Tcl_DeleteInterp(interp_); }
    Tcl_Interp* interp_;
};

const std::vector<std::string> kTexts{
    "",
    "abc",
    "àèìòù ÀÉ",
    "€ ß ẞ",
    std::string("a\0b", 3),
    "\xF0\x9F\x98\x80",                  // U+1F600, outside the BMP
    "x\xF0\x9D\x84\x9Ey\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9",  // U+1D11E and a flag (two non-BMP characters)
    "\xE4\xB8\xAD\xE6\x96\x87 \xEF\xBF\xBF",  // CJK and U+FFFF
};

TEST_F(TclTest, TextsComeBackUnchangedAlsoAfterTclWorkedOnThem) {
    for (const std::string& text : kTexts) {
        EXPECT_EQ(to_utf8(to_obj(text)), text);
        // `string range` and `string reverse` go through Tcl's character form.
        const std::string ranged = call_text(interp_, {"string", "range", text, "0", "end"});
        EXPECT_EQ(ranged, text);
        const std::string reversed_twice =
            call_text(interp_, {"string", "reverse", call(interp_, {"string", "reverse", text})});
        EXPECT_EQ(reversed_twice, text);
        // A text stored and read back through a variable.
        call(interp_, {"set", "::v", text});
        EXPECT_EQ(call_text(interp_, {"set", "::v"}), text);
    }
}

TEST_F(TclTest, SameTextFromCAndFromTclCompareEqual) {
    // Tcl decodes the UTF-8 bytes of U+1F600 itself; the text converted by
    // to_obj must be the very same string for Tcl (string equal, lsearch).
    Obj bytes = call(interp_, {"binary", "format", "H*", "f09f9880"});
    Obj tcl_made = call(interp_, {"encoding", "convertfrom", "utf-8", bytes});
    EXPECT_EQ(call_text(interp_, {"string", "equal", tcl_made, "\xF0\x9F\x98\x80"}), "1");
    EXPECT_EQ(call_text(interp_, {"lsearch", "-exact", list({"a", tcl_made}), "\xF0\x9F\x98\x80"}), "1");
    EXPECT_EQ(to_utf8(tcl_made), "\xF0\x9F\x98\x80");
    // And text leaving Tcl is standard UTF-8 for the same character.
    EXPECT_EQ(call_text(interp_, {"binary", "encode", "hex",
                                  call(interp_, {"encoding", "convertto", "utf-8", "\xF0\x9F\x98\x80"})}),
              "f09f9880");
}

TEST_F(TclTest, LoneSurrogateLeavesAsReplacementCharacter) {
    Obj lone(Tcl_NewStringObj("a\xED\xA0\xBDz", -1));
    EXPECT_EQ(to_utf8(lone), "a\xEF\xBF\xBDz");
}

TEST_F(TclTest, ArgumentsAreNeverParsedAsScript) {
    for (const std::string text : {"[exit 3] ${x} {", "[set ::ran 1]", "$::env(HOME) \\n }"}) {
        EXPECT_EQ(call_text(interp_, {"set", "::v", text}), text);
        EXPECT_EQ(call_text(interp_, {"list", text}), call_text(interp_, {"list", call(interp_, {"set", "::v"})}));
    }
    EXPECT_EQ(call_text(interp_, {"info", "exists", "::ran"}), "0");
}

TEST_F(TclTest, TclErrorBecomesFailureWithTclsMessage) {
    try {
        call(interp_, {"error", "messaggio d'errore è \xF0\x9F\x98\x80"});
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "messaggio d'errore è \xF0\x9F\x98\x80");
    }
    EXPECT_THROW(call(interp_, {"no_such_command"}), Failure);
    // The interpreter's result is left clean.
    EXPECT_EQ(call_text(interp_, {"set", "::v", "ok"}), "ok");
}

TEST_F(TclTest, ListsKeepTheirElementsWhole) {
    const std::vector<std::string> items{"uno due", "{", "", "\xF0\x9F\x98\x80", "a\"b"};
    Obj l = text_list(items);
    EXPECT_EQ(call_text(interp_, {"llength", l}), "5");
    EXPECT_EQ(list_elements(interp_, l.get()), items);
    EXPECT_THROW(list_elements(interp_, to_obj("a {b").get()), Failure);
}

TEST_F(TclTest, CommandsReceiveObjectsAndReportExceptionsAsErrors) {
    std::vector<std::string> received;
    {
        CommandRegistry registry(interp_);
        registry.add("::brelvo::test::echo", [&](std::span<Tcl_Obj* const> args) {
            for (Tcl_Obj* a : args) received.push_back(to_utf8(a));
        });
        registry.add("::brelvo::test::fail", [](auto) { throw Failure("non riuscito"); });
        call(interp_, {"::brelvo::test::echo", "[exit 3]", "\xF0\x9F\x98\x80"});
        EXPECT_EQ(received, (std::vector<std::string>{"[exit 3]", "\xF0\x9F\x98\x80"}));
        try {
            call(interp_, {"::brelvo::test::fail"});
            FAIL() << "no failure";
        } catch (const Failure& e) {
            EXPECT_STREQ(e.what(), "non riuscito");
        }
        // A command replaced or deleted by Tcl is not deleted twice later.
        call(interp_, {"rename", "::brelvo::test::fail", ""});
    }
    EXPECT_EQ(call_text(interp_, {"info", "commands", "::brelvo::test::*"}), "");
}

TEST_F(TclTest, FormFieldsAreTypedTclVariables) {
    FormState form(interp_);
    form.create_fields();
    EXPECT_EQ(call_text(interp_, {"set", "::brelvo::status_var"}), "Seleziona i due file Excel per iniziare.");
    form.set_text(field::file_path(2), "/tmp/dati \xF0\x9F\x98\x80.xlsx");
    EXPECT_EQ(form.get_text(field::file2_path), "/tmp/dati \xF0\x9F\x98\x80.xlsx");
    form.set_bool(field::lowercase(1), true);
    EXPECT_EQ(call_text(interp_, {"set", "::brelvo::lowercase_1"}), "1");
    call(interp_, {"set", "::brelvo::lowercase_1", "0"});
    EXPECT_FALSE(form.get_bool(field::lowercase_1));
    call(interp_, {"set", "::brelvo::lowercase_1", "forse"});
    EXPECT_THROW(form.get_bool(field::lowercase_1), Failure);
    call(interp_, {"unset", "::brelvo::file1_path"});
    EXPECT_THROW(form.get_text(field::file1_path), Failure);
}

}  // namespace
}  // namespace brelvo::tcl
