#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/ScreenRect.hpp"
#include "Platform/TextRange.hpp"

typedef struct _AtspiAccessible AtspiAccessible;

// One accessible object of another application, held by reference. Every read that fails (the application
// is gone, does not answer in time, or lacks the interface) gives an absent or empty value. AT-SPI thread only.
// Offsets here are AT-SPI's own; TextOffsets converts them.
namespace tolvex::platform {

class AtspiElement {
public:
    AtspiElement() = default;
    static AtspiElement adopt(AtspiAccessible* object);   // takes over a reference
    static AtspiElement retain(AtspiAccessible* object);  // adds one
    ~AtspiElement();
    AtspiElement(const AtspiElement& other);
    AtspiElement& operator=(AtspiElement other);

    explicit operator bool() const { return object_ != nullptr; }
    // The same object (libatspi keeps one proxy per remote object).
    bool operator==(const AtspiElement& other) const { return object_ == other.object_; }

    // The desktop, whose children are the applications.
    static AtspiElement desktop();

    pid_t pid() const;             // 0 when unknown
    std::string roleName() const;  // "?" when unknown
    int role() const;              // an AtspiRole; ATSPI_ROLE_INVALID when unknown
    std::string name() const;
    std::string toolkitName() const;
    bool hasState(int state) const;  // an AtspiStateType

    int childCount() const;
    AtspiElement child(int index) const;
    AtspiElement parent() const;
    AtspiElement application() const;

    // Text interface.
    bool hasText() const;
    std::optional<long> characterCount() const;
    std::optional<std::string> text(long start, long end) const;  // end -1: to the end
    // The first selection, or the caret as an empty one.
    std::optional<TextRange> selection() const;
    // Moves the first selection there, or makes it when the field has none.
    bool setSelection(long start, long end) const;
    bool setCaret(long offset) const;
    std::optional<Rect> characterBounds(long offset) const;
    std::optional<Rect> rangeBounds(long start, long end) const;
    // The offset of the caret position nearest a point of the screen, as the application's own hit testing finds it.
    std::optional<long> offsetAtPoint(double x, double y) const;
    // Font size (points) and family at an offset, when the application says.
    std::optional<double> fontSize(long offset) const;
    std::optional<std::string> fontFamily(long offset) const;

    // Action interface: the key binding of its first action, as the toolkit writes it.
    std::optional<std::string> keyBinding() const;

    // Component interface: the element's frame on the screen.
    std::optional<Rect> frame() const;

private:
    explicit AtspiElement(AtspiAccessible* object) : object_(object) {}
    std::optional<std::string> attribute(long offset, const std::vector<const char*>& names) const;

    AtspiAccessible* object_ = nullptr;
};

}  // namespace tolvex::platform
