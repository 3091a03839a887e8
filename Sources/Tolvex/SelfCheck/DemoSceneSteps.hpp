#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tolvex {

struct DemoScenes;

// The three demo scenes, step by step, each ending in `then` with whether it played to its end; and the paced
// typing and polling they share. Main thread.
namespace DemoSceneSteps {

void dictation(std::shared_ptr<DemoScenes> scenes, std::function<void(bool)> then);
void translate(std::shared_ptr<DemoScenes> scenes, std::function<void(bool)> then);
void proofread(std::shared_ptr<DemoScenes> scenes, std::function<void(bool)> then);

// Types `text` into the host's editor a grapheme at a time, at a person's pace: 48 ms after a space, 130 ms after
// , . ! ? and a line feed, else 26 to 52 ms.
void type(std::shared_ptr<DemoScenes> scenes, const std::string& text, std::function<void()> then);
// Tests `shown` now and then every 0.06 s for 40 s; `then` gets whether it held.
void waitFor(std::shared_ptr<DemoScenes> scenes, std::function<bool()> shown, std::function<void(bool)> then);

}  // namespace DemoSceneSteps

}  // namespace tolvex
