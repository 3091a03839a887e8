/*
 * Lines read from a descriptor are parsed and handled one at a time on the calling thread, so a
 * slow handler holds up further reading.
 */
#include "outsound/CommandReader.hpp"

#include <utility>

#include "Text/LineReader.hpp"

namespace tolvex::outsound {

void readCommands(int fd, const std::function<void(Command)>& handle) {
    LineReader reader(fd, longestCommandLine);
    while (auto line = reader.next()) {
        auto& text = line->text;
        if (line->tooLong || text.empty()) continue;
        if (text.back() == '\r') text.pop_back();
        if (auto command = parseCommand(text)) handle(std::move(*command));
    }
}

}  // namespace tolvex::outsound
