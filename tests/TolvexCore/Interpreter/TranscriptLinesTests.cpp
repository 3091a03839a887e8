#include <gtest/gtest.h>

#include "Interpreter/TranscriptLines.hpp"

namespace tolvex {
namespace {

TEST(TranscriptLines, ContinuesPreviousWhenJoinedOrStartingInLowerCase) {
    struct Case {
        const char* source;
        std::optional<bool> joins;
        bool continues;
    };
    for (const auto& [source, joins, continues] :
         {Case{"Hello", true, true}, Case{"and so", std::nullopt, true}, Case{"and so", false, true},
          Case{"  and then we left", std::nullopt, true}, Case{"And so", std::nullopt, false},
          Case{"42 more", std::nullopt, false}, Case{"iPad", std::nullopt, false},
          Case{"iPhone sales", std::nullopt, false}, Case{"eBay", std::nullopt, false},
          Case{"über alles", std::nullopt, true}, Case{"日本語", std::nullopt, false},  // a letter without case
          Case{", then", std::nullopt, false}, Case{"", std::nullopt, false}, Case{"\u3000 ", std::nullopt, false}}) {
        EXPECT_EQ(Interpreter::continuesPrevious(source, joins), continues) << source;
    }
}

TEST(TranscriptLines, PiecesDropAFullStopBeforeAContinuation) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(Interpreter::linePieces({" We went. ", "and then left."}), (Pieces{"We went", "and then left."}));
    EXPECT_EQ(Interpreter::linePieces({"We went.", "Then left."}), (Pieces{"We went.", "Then left."}));
    EXPECT_EQ(Interpreter::linePieces({"Wait...", "then"}), (Pieces{"Wait...", "then"}));
    EXPECT_EQ(Interpreter::linePieces({"Wait…", "then"}), (Pieces{"Wait…", "then"}));
    EXPECT_EQ(Interpreter::linePieces({"我们走了。", "然后"}), (Pieces{"我们走了", "然后"}));
    EXPECT_EQ(Interpreter::linePieces({"End.", ""}), (Pieces{"End", ""}));
    EXPECT_EQ(Interpreter::linePieces({"Last."}), (Pieces{"Last."}));
}

TEST(TranscriptLines, LineTextJoinsAndClosesPieces) {
    EXPECT_EQ(Interpreter::lineText({"We went.", "and then left"}, true), "We went and then left.");
    EXPECT_EQ(Interpreter::lineText({"We went.", "and then left"}, false), "We went and then left");
    EXPECT_EQ(Interpreter::lineText({"We went", ", then", "", "left"}, false), "We went, then left");
    EXPECT_EQ(Interpreter::lineText({"私は", "学生"}, true), "私は学生。");
    EXPECT_EQ(Interpreter::lineText({"Is it?"}, true), "Is it?");
    EXPECT_EQ(Interpreter::lineText({"It was 42"}, true), "It was 42.");
    EXPECT_EQ(Interpreter::lineText({"", " "}, true), "");
}

}  // namespace
}  // namespace tolvex
