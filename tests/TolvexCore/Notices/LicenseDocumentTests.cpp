#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Notices/LicenseDocument.hpp"
#include "Notices/Licenses.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using test::TempDir;

// A notices folder of the given files.
class NoticesFolder {
public:
    explicit NoticesFolder(const std::map<std::string, std::string>& files) {
        for (const auto& [name, text] : files) std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

std::string componentOf(const std::string& name, const std::string& by, const std::string& version,
                        const std::string& license, const std::string& url, const std::string& files,
                        const std::string& extra = {}) {
    return R"({"name": ")" + name + R"(", "by": ")" + by + R"(", "version": ")" + version + R"(", "license": ")" +
           license + R"(", "url": ")" + url + R"(", "files": [)" + files + "]" + (extra.empty() ? "" : ", " + extra) +
           "}";
}

const std::string oneMit = R"golden(TOLVEX — LICENSE AND THIRD-PARTY NOTICES
========================================


Part 1. Tolvex license
----------------------

GPL text


Part 2. Components
------------------

Tolvex includes or uses these components. Each one is used under its own license, given in Part 4; nothing in Part 1 limits the rights those licenses grant.

Engines and libraries
·····················
  • zlib-ng (Dev, 2.1) — MIT
    https://zlib.example


Part 4. License texts
---------------------

MIT License — applies to: zlib-ng
·································

Notices of these components:

[zlib-ng]
Copyright (c) 2020 Dev

Permission is hereby granted, free of charge, to any person
obtaining a copy.
)golden";

const std::string edges = R"golden(TOLVEX — LICENSE AND THIRD-PARTY NOTICES
========================================


Part 1. Tolvex license
----------------------

Tolvex is free software.


Part 2. Components
------------------

Tolvex includes or uses these components. Each one is used under its own license, given in Part 4; nothing in Part 1 limits the rights those licenses grant.

Models — downloaded from Hugging Face when first used, not shipped with the app
···············································································
  • Voice (Lab) — OpenRAIL-M
    https://hf.co/voice
  • Voice Lite (1.0) — OpenRAIL-M
    https://hf.co/lite

tools
·····
  • Alpha — MIT
    
  • Beta (B) — MIT
    https://beta.example
  • Gamma — Apache-2.0
    https://gamma.example
  • Unmarked — MIT
    


Part 3. Use restrictions of the voice model
-------------------------------------------

Voice (OpenRAIL-M) and Voice Lite (OpenRAIL-M) may be used only within these restrictions:

Do no harm.


Part 4. License texts
---------------------

MIT License — applies to: Alpha, Beta
·····································

Notices of these components:

[Alpha]
(no separate notice)

[Beta]
Copyright 2024 B

Permission is hereby granted, free of charge, to any person obtaining
a copy of this software.


Apache License 2.0 — applies to: Gamma
······································

Notices of these components:

[Gamma]
Gamma notice

   Apache License
   Version 2.0, January 2004
   http://www.apache.org/licenses/

   TERMS AND CONDITIONS


Voice (OpenRAIL-M)
··················

Voice licence

Attachment A

  Do no harm.


Voice Lite (OpenRAIL-M)
·······················

Lite terms
Attachment A  
Do no harm.


Beta — beta-extra.txt
·····················

(not in this build)
)golden";

TEST(LicenseDocument, ComposesOneSharedLicence) {
    const NoticesFolder folder({
        {"index.json", R"({"app": "LICENSE", "groups": [{"id": "engines", "items": [)" +
                           componentOf("zlib-ng", "Dev", "2.1", "MIT", "https://zlib.example", R"("mit.txt")") +
                           "]}]}"},
        {"LICENSE", "\n  GPL text\n\n"},
        {"mit.txt",
         "MIT License\n\nCopyright (c) 2020 Dev\n\nPermission is hereby granted, free of charge, to any "
         "person\nobtaining a copy.\n\n"},
    });
    EXPECT_EQ(Licenses::document(folder.path(), std::nullopt), oneMit);
}

TEST(LicenseDocument, ComposesRestrictionsSharedTextsAndMissingFiles) {
    const std::string models = componentOf("Voice", "Lab", "", "OpenRAIL-M", "https://hf.co/voice", R"("voice.txt")",
                                           R"("restricted": true)") +
                               "," +
                               componentOf("Voice Lite", "", "1.0", "OpenRAIL-M", "https://hf.co/lite", R"("lite.txt")",
                                           R"("restricted": true)") +
                               "," +
                               componentOf("Phone Model", "", "", "MIT", "", R"("alpha.txt")", R"("platform": "ios")");
    const std::string tools =
        componentOf("Alpha", "", "", "MIT", "", R"("alpha.txt")") + "," +
        componentOf("Beta", "B", "", "MIT", "https://beta.example", R"("beta.txt", "beta-extra.txt")") + "," +
        componentOf("Gamma", "", "", "Apache-2.0", "https://gamma.example", R"("gamma.txt")") + "," +
        componentOf("Unmarked", "", "", "MIT", "", "", R"("restricted": true)");
    const NoticesFolder folder({
        {"index.json",
         R"({"app": "LICENSE", "appLocalized": {"ru": "LICENSE.ru"}, "groups": [{"id": "models", "items": [)" + models +
             R"(]}, {"id": "tools", "items": [)" + tools + R"(]}, {"id": "phone", "items": [)" +
             componentOf("Only Phone", "", "", "MIT", "", "", R"("platform": "ios")") + "]}]}"},
        {"LICENSE", "Tolvex is free software.\n"},
        {"voice.txt", "Voice licence\n\nAttachment A\n\n  Do no harm.\n"},
        {"lite.txt", "Lite terms\nAttachment A  \nDo no harm.\n"},
        {"alpha.txt",
         "MIT License\n\nPermission is hereby granted, free of charge, to any person obtaining\na copy "
         "of this software.\n"},
        {"beta.txt",
         "Copyright 2024 B\n-----\n\nPermission is hereby granted, free of charge, to any\nperson "
         "obtaining a copy of this software.\n"},
        {"gamma.txt",
         "Gamma notice\n====\n   Apache License\n   Version 2.0, January 2004\n   "
         "http://www.apache.org/licenses/\n\n   TERMS AND CONDITIONS\n\n"},
    });
    EXPECT_EQ(Licenses::document(folder.path(), "ru"), edges);
}

// Part 1 of a document: what stands between its heading and Part 2.
std::string appPart(const std::string& document) {
    const std::size_t start = document.find("----------------------\n\n");
    const std::size_t end = document.find("\n\n\nPart 2.");
    if (start == std::string::npos || end == std::string::npos) return "(no part 1)";
    return document.substr(start + 24, end - start - 24);
}

TEST(LicenseDocument, TakesTheAppLicenceInTheLanguageElseTheDefault) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::optional<std::string> language;
        std::string expected;
    };
    const std::string index = R"({"app": "COPYING", "appLocalized": {"ru": "COPYING.ru"}, "groups": []})";
    const std::vector<Case> cases{
        {"the language's file", {{"COPYING", "en"}, {"COPYING.ru", "ru"}}, "ru", "ru"},
        {"another language", {{"COPYING", "en"}, {"COPYING.ru", "ru"}}, "de", "en"},
        {"no language", {{"COPYING", "en"}, {"COPYING.ru", "ru"}}, std::nullopt, "en"},
        {"the language's file absent", {{"COPYING", "en"}}, "ru", "en"},
        {"the language's file not UTF-8", {{"COPYING", "en"}, {"COPYING.ru", "\xff\xfe"}}, "ru", "en"},
        {"both absent", {}, "ru", "(COPYING is missing)"},
    };
    for (Case test : cases) {
        test.files["index.json"] = index;
        const NoticesFolder folder(test.files);
        EXPECT_EQ(appPart(Licenses::document(folder.path(), test.language).value_or("")), test.expected) << test.what;
    }
}

TEST(LicenseDocument, TitlesGroupsOfThePhone) {
    const LicenseIndex index = LicenseIndex::decode(
        R"({"app": "A", "groups": [{"id": "models", "items": [)" +
        componentOf("M", "", "", "MIT", "u", "", R"("ios": true)") + R"(]}, {"id": "engines", "items": [)" +
        componentOf("E", "", "", "MIT", "u", "", R"("ios": true)") + "]}]}");
    const auto none = [](const std::string&) { return std::optional<std::string>(); };
    const std::string phone = LicenseDocument::compose(index, none, std::nullopt, LicenseDocument::Platform::phone);
    EXPECT_NE(phone.find("\nModels — downloaded when first used, not shipped with the app\n"), std::string::npos);
    EXPECT_NE(phone.find("\nEngines and libraries\n"), std::string::npos);
    const std::string here = LicenseDocument::compose(index, none, std::nullopt, LicenseDocument::Platform::here);
    EXPECT_NE(here.find("\nModels — downloaded from Hugging Face when first used, not shipped with the app\n"),
              std::string::npos);
}

TEST(LicenseDocument, PrintsLongOrUnmatchedLicencesWhole) {
    const std::string apacheHead = "   Apache License\n   Version 2.0, January 2004\n";
    const std::string mitSentence = "Permission is hereby granted, free of charge, to deal.";
    struct Case {
        const char* what;
        std::string text;
        bool shared;
    };
    const std::vector<Case> cases{
        {"an Apache text under the limit", apacheHead + std::string(14999 - apacheHead.size(), 'x'), true},
        {"an Apache text of 15000 characters", apacheHead + std::string(15000 - apacheHead.size(), 'x'), false},
        {"an Apache head ended by a carriage return", "   Apache License\r\n   Version 2.0, January 2004\n", false},
        {"an MIT text under the limit", mitSentence + std::string(3999 - mitSentence.size(), 'x'), true},
        {"an MIT text of 4000 characters", mitSentence + std::string(4000 - mitSentence.size(), 'x'), false},
    };
    for (const Case& test : cases) {
        const LicenseIndex index = LicenseIndex::decode(R"({"app": "A", "groups": [{"id": "engines", "items": [)" +
                                                        componentOf("C", "", "", "L", "u", R"("c.txt")") + "]}]}");
        const auto read = [&](const std::string&) { return std::optional<std::string>(test.text); };
        const std::string document =
            LicenseDocument::compose(index, read, std::nullopt, LicenseDocument::Platform::here);
        EXPECT_EQ(document.find(" — applies to: C\n") != std::string::npos, test.shared) << test.what;
        EXPECT_EQ(document.find("\nC (L)\n·····\n") != std::string::npos, !test.shared) << test.what;
    }
}

TEST(LicenseDocument, CleansNotices) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Copyright A\n=====\n\nCopyright B\n", "Copyright A\n\nCopyright B"},
        {"  ------  \n", ""},
        {"", ""},
        {"\t Made by A \t\n - = \nby B", "Made by A\n- =\nby B"},
        // Lines ended by a carriage return and a line feed are one line: only its ends are trimmed.
        {"A  \r\n  -----\r\nB", "A  \r\n  -----\r\nB"},
    };
    for (const Case& test : cases) EXPECT_EQ(LicenseDocument::notice(test.text), test.expected) << test.text;
}

TEST(LicenseDocument, UnderlinesAtMostAHundredCharacters) {
    const LicenseIndex index =
        LicenseIndex::decode(R"({"app": "A", "groups": [{"id": ")" + std::string(120, 'g') + R"(", "items": [)" +
                             componentOf("C", "", "", "L", "u", "") + "]}]}");
    const auto none = [](const std::string&) { return std::optional<std::string>(); };
    const std::string document = LicenseDocument::compose(index, none, std::nullopt, LicenseDocument::Platform::here);
    EXPECT_NE(document.find(std::string(120, 'g') + "\n" +
                            [] {
                                std::string rule;
                                for (int i = 0; i < 100; ++i) rule += "·";
                                return rule;
                            }() +
                            "\n  •"),
              std::string::npos);
}

}  // namespace
}  // namespace tolvex
