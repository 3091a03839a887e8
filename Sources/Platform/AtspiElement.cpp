/*
 * Wraps one libatspi object and turns the library's calls into plain C++ values. A method first
 * checks the object or fetches the interface it needs, and where the call can report a GError it
 * goes through one helper that returns the result with a failure flag. Strings, rectangles and
 * other results handed over by the library are copied and then released, also after a failure.
 * Elements reached from another element own their reference, so they stay valid after the one they
 * came from is gone.
 */
#include "Platform/AtspiElement.hpp"

#include <atspi/atspi.h>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace tolvex::platform {

namespace {

// Runs one libatspi call and drops its error: a failed read is an absent value.
template <class F>
auto quietly(F call) {
    // The result is handed back even when the call failed, so that the caller can still free it.
    // GLib needs the pointer to be null before the call, and clearing it afterwards does nothing
    // when no error was set.
    GError* error = nullptr;
    auto result = call(&error);
    const bool failed = error != nullptr;
    g_clear_error(&error);
    return std::make_pair(result, failed);
}

// Takes ownership of the string. Null becomes the empty string, so a failed call's result may be
// passed in unchecked.
std::string takeString(gchar* text) {
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

std::optional<Rect> takeRect(AtspiRect* rect, bool failed) {
    if (!rect) return std::nullopt;
    const Rect result{static_cast<double>(rect->x), static_cast<double>(rect->y), static_cast<double>(rect->width),
                      static_cast<double>(rect->height)};
    // Freed before the flag is looked at, so a rectangle that arrives together with an error does
    // not leak.
    g_free(rect);
    if (failed) return std::nullopt;
    return result;
}

// The text interface as a held reference.
struct TextInterface {
    // The getter returns a new reference, or null when the object lacks the interface, so users
    // must test `text` before any call.
    explicit TextInterface(AtspiAccessible* object)
        : text(object ? atspi_accessible_get_text_iface(object) : nullptr) {}
    ~TextInterface() {
        if (text) g_object_unref(text);
    }
    // A copy would hold the same pointer and release its one reference twice.
    TextInterface(const TextInterface&) = delete;
    TextInterface& operator=(const TextInterface&) = delete;
    AtspiText* text;
};

}  // namespace

// Null is accepted and gives an empty element, which is how a failed parent or child lookup
// reaches the caller.
AtspiElement AtspiElement::adopt(AtspiAccessible* object) { return AtspiElement(object); }

AtspiElement AtspiElement::retain(AtspiAccessible* object) {
    // g_object_ref does not take null, hence the test.
    return AtspiElement(object ? static_cast<AtspiAccessible*>(g_object_ref(object)) : nullptr);
}

AtspiElement::~AtspiElement() {
    if (object_) g_object_unref(object_);
}

AtspiElement::AtspiElement(const AtspiElement& other) : AtspiElement(retain(other.object_)) {}

// The parameter already owns a reference of its own. After the swap it holds the old object, which
// its destructor releases on return; assigning an element to itself works the same way.
AtspiElement& AtspiElement::operator=(AtspiElement other) {
    std::swap(object_, other.object_);
    return *this;
}

AtspiElement AtspiElement::desktop() { return adopt(atspi_get_desktop(0)); }

pid_t AtspiElement::pid() const {
    if (!object_) return 0;
    auto [pid, failed] = quietly([&](GError** error) { return atspi_accessible_get_process_id(object_, error); });
    return failed ? 0 : static_cast<pid_t>(pid);
}

std::string AtspiElement::roleName() const {
    if (!object_) return "?";
    auto [name, failed] = quietly([&](GError** error) { return atspi_accessible_get_role_name(object_, error); });
    // Taken over before the flag is tested, so the string is freed on failure too.
    std::string result = takeString(name);
    return failed || result.empty() ? "?" : result;
}

int AtspiElement::role() const {
    if (!object_) return ATSPI_ROLE_INVALID;
    auto [role, failed] = quietly([&](GError** error) { return atspi_accessible_get_role(object_, error); });
    return failed ? ATSPI_ROLE_INVALID : role;
}

std::string AtspiElement::name() const {
    if (!object_) return "";
    // The flag is not needed here: a null result already turns into the empty string.
    return takeString(quietly([&](GError** error) { return atspi_accessible_get_name(object_, error); }).first);
}

std::string AtspiElement::toolkitName() const {
    if (!object_) return "";
    return takeString(quietly([&](GError** error) { return atspi_accessible_get_toolkit_name(object_, error); }).first);
}

bool AtspiElement::hasState(int state) const {
    if (!object_) return false;
    // This call has no GError parameter; a null set is the failure it can show, and it reads as
    // "state not set".
    AtspiStateSet* states = atspi_accessible_get_state_set(object_);
    if (!states) return false;
    const bool result = atspi_state_set_contains(states, static_cast<AtspiStateType>(state));
    g_object_unref(states);
    return result;
}

int AtspiElement::childCount() const {
    if (!object_) return 0;
    auto [count, failed] = quietly([&](GError** error) { return atspi_accessible_get_child_count(object_, error); });
    return failed ? 0 : count;
}

AtspiElement AtspiElement::child(int index) const {
    if (!object_) return {};
    // A child that cannot be fetched gives null and so an empty element, which callers can detect
    // by testing it as a bool.
    return adopt(
        quietly([&](GError** error) { return atspi_accessible_get_child_at_index(object_, index, error); }).first);
}

AtspiElement AtspiElement::parent() const {
    if (!object_) return {};
    return adopt(quietly([&](GError** error) { return atspi_accessible_get_parent(object_, error); }).first);
}

AtspiElement AtspiElement::application() const {
    if (!object_) return {};
    return adopt(quietly([&](GError** error) { return atspi_accessible_get_application(object_, error); }).first);
}

// The temporary lives to the end of the full expression, so the reference is released only after
// the comparison.
bool AtspiElement::hasText() const { return TextInterface(object_).text != nullptr; }

std::optional<long> AtspiElement::characterCount() const {
    TextInterface face(object_);
    if (!face.text) return std::nullopt;
    auto [count, failed] = quietly([&](GError** error) { return atspi_text_get_character_count(face.text, error); });
    if (failed || count < 0) return std::nullopt;
    return count;
}

std::optional<std::string> AtspiElement::text(long start, long end) const {
    TextInterface face(object_);
    if (!face.text) return std::nullopt;
    auto [text, failed] = quietly([&](GError** error) {
        return atspi_text_get_text(face.text, static_cast<gint>(start), static_cast<gint>(end), error);
    });
    std::string result = takeString(text);
    // Failure stays distinct from a range that is really empty, which gives an empty string.
    if (failed) return std::nullopt;
    return result;
}

std::optional<TextRange> AtspiElement::selection() const {
    TextInterface face(object_);
    if (!face.text) return std::nullopt;
    auto [count, countFailed] = quietly([&](GError** error) { return atspi_text_get_n_selections(face.text, error); });
    if (!countFailed && count > 0) {
        auto [range, failed] = quietly([&](GError** error) { return atspi_text_get_selection(face.text, 0, error); });
        if (range && !failed) {
            // AT-SPI gives start and end, TextRange holds start and length: 3 to 8 becomes {3, 5}.
            const TextRange result{range->start_offset, range->end_offset - range->start_offset};
            g_free(range);
            return result;
        }
        // Reached with null or with a range that came with an error; g_free accepts both, and the
        // caret is tried next.
        g_free(range);
    }
    auto [caret, failed] = quietly([&](GError** error) { return atspi_text_get_caret_offset(face.text, error); });
    // A negative offset means that there is no caret to report.
    if (failed || caret < 0) return std::nullopt;
    return TextRange{caret, 0};
}

bool AtspiElement::setSelection(long start, long end) const {
    TextInterface face(object_);
    if (!face.text) return false;
    auto [moved, moveFailed] = quietly([&](GError** error) {
        return atspi_text_set_selection(face.text, 0, static_cast<gint>(start), static_cast<gint>(end), error);
    });
    // Both values count: the call may go through without an error and still report that nothing
    // was moved.
    if (moved && !moveFailed) return true;
    // GTK moves only a selection that exists; a field without one takes a new one instead.
    auto [added, addFailed] = quietly([&](GError** error) {
        return atspi_text_add_selection(face.text, static_cast<gint>(start), static_cast<gint>(end), error);
    });
    return added && !addFailed;
}

bool AtspiElement::setCaret(long offset) const {
    TextInterface face(object_);
    if (!face.text) return false;
    auto [done, failed] = quietly(
        [&](GError** error) { return atspi_text_set_caret_offset(face.text, static_cast<gint>(offset), error); });
    return done && !failed;
}

std::optional<Rect> AtspiElement::characterBounds(long offset) const {
    TextInterface face(object_);
    if (!face.text) return std::nullopt;
    auto [rect, failed] = quietly([&](GError** error) {
        return atspi_text_get_character_extents(face.text, static_cast<gint>(offset), ATSPI_COORD_TYPE_SCREEN, error);
    });
    // takeRect frees the rectangle and turns null or a failure into an absent value.
    return takeRect(rect, failed);
}

std::optional<Rect> AtspiElement::rangeBounds(long start, long end) const {
    TextInterface face(object_);
    if (!face.text) return std::nullopt;
    auto [rect, failed] = quietly([&](GError** error) {
        return atspi_text_get_range_extents(face.text, static_cast<gint>(start), static_cast<gint>(end),
                                            ATSPI_COORD_TYPE_SCREEN, error);
    });
    return takeRect(rect, failed);
}

std::optional<long> AtspiElement::offsetAtPoint(double x, double y) const {
    TextInterface face(object_);
    if (!face.text) return std::nullopt;
    auto [offset, failed] = quietly([&](GError** error) {
        // Rounds to the nearest pixel, where a plain cast would cut 10.6 down to 10.
        return atspi_text_get_offset_at_point(face.text, static_cast<gint>(std::lround(x)),
                                              static_cast<gint>(std::lround(y)), ATSPI_COORD_TYPE_SCREEN, error);
    });
    // A negative offset stands for no character at that point, so it must not be passed on as a
    // position.
    if (failed || offset < 0) return std::nullopt;
    return offset;
}

std::optional<std::string> AtspiElement::attribute(long offset, const std::vector<const char*>& names) const {
    TextInterface face(object_);
    if (!face.text) return std::nullopt;
    gint start = 0;
    gint end = 0;
    auto [attributes, failed] = quietly([&](GError** error) {
        // TRUE asks for default attributes as well, so a font that the run does not set itself can
        // still be found.
        return atspi_text_get_attribute_run(face.text, static_cast<gint>(offset), TRUE, &start, &end, error);
    });
    std::optional<std::string> result;
    if (attributes && !failed) {
        // Names are tried in the order given and the first one present wins, so one call serves
        // toolkits that name the attribute differently.
        for (const char* name : names) {
            if (const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name))) {
                // Copies the text, because the value belongs to the table that is released below.
                result = value;
                break;
            }
        }
    }
    if (attributes) g_hash_table_unref(attributes);
    return result;
}

std::optional<double> AtspiElement::fontSize(long offset) const {
    // GTK says "size" in points, Qt "font-size" with a "pt" suffix.
    const auto value = attribute(offset, {"size", "font-size"});
    if (!value) return std::nullopt;
    char* end = nullptr;
    const double size = std::strtod(value->c_str(), &end);
    // strtod stops at the first character that is no part of a number: "12pt" gives 12, while "pt"
    // leaves `end` at the start and counts as no size. Zero and negative sizes are dropped too.
    if (end == value->c_str() || size <= 0) return std::nullopt;
    return size;
}

std::optional<std::string> AtspiElement::fontFamily(long offset) const {
    auto family = attribute(offset, {"family-name", "font-family"});
    if (!family) return std::nullopt;
    // Qt quotes the name as a style sheet would ("'Noto Sans'"); the name is what is inside.
    const bool quoted =
        family->size() >= 2 && (family->front() == '\'' || family->front() == '"') && family->back() == family->front();
    // The length test above keeps a lone quote mark from serving as both opening and closing one.
    // A pair with nothing inside leaves an empty name, which the next line turns into no family.
    if (quoted) *family = family->substr(1, family->size() - 2);
    if (family->empty()) return std::nullopt;
    return family;
}

std::optional<std::string> AtspiElement::keyBinding() const {
    if (!object_) return std::nullopt;
    AtspiAction* action = atspi_accessible_get_action_iface(object_);
    if (!action) return std::nullopt;
    auto [binding, failed] = quietly([&](GError** error) { return atspi_action_get_key_binding(action, 0, error); });
    // The binding is a string of its own, so the interface can be released before it is read.
    g_object_unref(action);
    std::string result = takeString(binding);
    if (failed) return std::nullopt;
    return result;
}

std::optional<Rect> AtspiElement::frame() const {
    if (!object_) return std::nullopt;
    AtspiComponent* component = atspi_accessible_get_component_iface(object_);
    if (!component) return std::nullopt;
    auto [rect, failed] =
        quietly([&](GError** error) { return atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, error); });
    // The extents are a separate allocation and outlive the component; releasing it here covers
    // success and failure alike.
    g_object_unref(component);
    return takeRect(rect, failed);
}

}  // namespace tolvex::platform
