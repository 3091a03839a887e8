/*
 * Registers an accessibility factory with Qt and answers its queries from stored readings. Each
 * readAs call puts a reading into one shared map, under a class name or under a kind that is also
 * written on the widget as a property, and the first call installs the factory. When Qt asks for
 * an object's interface, kitFactory looks up the reading and wraps the widget in a KitAccessible,
 * which calls the reading's functions anew at each query instead of caching their answers. The
 * announce functions work the other way, sending Qt an event about a change.
 */
#include "Kit/Base/KitAccessible.hpp"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QTextDocument>
#include <QWidget>

#include <map>

namespace tolvex::kit {

namespace {

// The property that names the reading of a widget read by kind rather than by class.
constexpr char readingProperty[] = "tolvexReading";

// Created on first use, so readings can be registered during static initialization. Interfaces
// keep references into this map, which hold because std::map doesn't move its entries on
// insertion.
std::map<QString, Reading>& readings() {
    static std::map<QString, Reading> byType;
    return byType;
}

// A kit widget as its reading describes it. A button keeps what Qt's own button interface gives: the press action,
// the pressed state and Qt's checked state.
class KitAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    KitAccessible(QWidget* widget, const Reading& reading)
        : QAccessibleWidget(widget, reading.role), reading_(reading) {}

    QAccessible::Role role() const override {
        // Heading is asked before choice, so a widget for which both are true reads as a heading.
        if (reading_.heading && reading_.heading(*widget())) return QAccessible::Heading;
        if (reading_.choice && reading_.choice(*widget())) return QAccessible::RadioButton;
        // A checkable button is a toggle. No role of Qt reaches AT-SPI as a toggle button; a reader says whether a
        // check box is checked.
        const auto* button = this->button();
        if (reading_.role == QAccessible::Button && button != nullptr && button->isCheckable()) {
            return QAccessible::CheckBox;
        }
        return reading_.role;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return name();
        if (kind == QAccessible::Description) {
            const QString description = widget()->accessibleDescription();
            if (!description.isEmpty()) return description;
            const QString tip = plainToolTip(*widget());
            // A button without a name or text takes its tooltip as its name; returning it here too
            // would have it read twice.
            return tip == name() ? QString() : tip;
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (const auto* button = this->button()) {
            state.pressed = button->isDown();
            if (button->isCheckable()) {
                state.checkable = true;
                state.checked = button->isChecked();
            }
        }
        // Runs last, so a reading can override the pressed and checked states taken from the
        // button.
        if (reading_.state) reading_.state(*widget(), state);
        return state;
    }

    int childCount() const override {
        // A chosen list of children takes precedence over leaf here and in the three lookups
        // below, which have to agree on count and order.
        if (reading_.children) return int(reading_.children(*widget()).size());
        return reading_.leaf ? 0 : QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        if (reading_.children) {
            const auto chosen = reading_.children(*widget());
            return index >= 0 && index < chosen.size() ? QAccessible::queryAccessibleInterface(chosen[index]) : nullptr;
        }
        return reading_.leaf ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (reading_.children) {
            return child == nullptr
                       ? -1
                       : int(reading_.children(*widget()).indexOf(qobject_cast<QWidget*>(child->object())));
        }
        return reading_.leaf ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (reading_.children) {
            for (QWidget* chosen : reading_.children(*widget())) {
                // Qt passes screen coordinates, so the child's frame is mapped to the screen: a 40
                // by 20 child at (100, 50) covers x 100 to 139 and y 50 to 69.
                const QRect frame(chosen->mapToGlobal(QPoint(0, 0)), chosen->size());
                if (chosen->isVisible() && frame.contains(x, y)) return QAccessible::queryAccessibleInterface(chosen);
            }
            return nullptr;
        }
        return reading_.leaf ? nullptr : QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action is listed under the same condition that doAction checks, so a disabled
        // button neither offers nor performs it.
        if (button() != nullptr && widget()->isEnabled()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && button() != nullptr && widget()->isEnabled()) {
            const_cast<QAbstractButton*>(button())->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters because the result is a void pointer: the value interface is the second
        // base and lies at another address than the object's start.
        if (type == QAccessible::ValueInterface && reading_.value) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return range().current; }
    QVariant maximumValue() const override { return range().maximum; }
    QVariant minimumValue() const override { return range().minimum; }
    QVariant minimumStepSize() const override { return range().step; }
    // The value moves with the keys and the pointer, as it is shown.
    void setCurrentValue(const QVariant&) override {}

private:
    const QAbstractButton* button() const { return qobject_cast<const QAbstractButton*>(widget()); }
    // Calls the reading's value function unchecked; interface_cast offers the value interface only
    // when that function is set.
    ValueRange range() const { return reading_.value(*widget()); }

    // The caller's or the title's name first; else what the reading finds, a button's text, a button's tooltip.
    QString name() const {
        QString name = widget()->accessibleName();
        if (name.isEmpty() && reading_.name) name = reading_.name(*widget());
        if (const auto* button = this->button(); name.isEmpty() && button != nullptr) {
            name = button->text();
            if (name.isEmpty()) name = plainToolTip(*widget());
        }
        // Qt's own name for the widget is the last resort, once every source above has come up
        // empty.
        return name.isEmpty() ? QAccessibleWidget::text(QAccessible::Name) : name;
    }

    // Refers to the map entry, so an entry must not be erased while an interface uses it.
    const Reading& reading_;
};

// Qt calls this with the object's class name and, while it gets null, with each base class name in
// turn, which is how derived types find the reading of their base.
QAccessibleInterface* kitFactory(const QString& type, QObject* object) {
    const QVariant kind = object->property(readingProperty);
    // A kind set on the widget replaces the class name in the lookup, so a reading for its class
    // is then not consulted.
    const auto found = readings().find(kind.isValid() ? kind.toString() : type);
    if (found == readings().end() || !object->isWidgetType()) return nullptr;
    return new KitAccessible(static_cast<QWidget*>(object), found->second);
}

void read(const QString& key, Reading reading) {
    // The static's initializer runs once, so the factory is installed a single time however many
    // readings follow.
    static const bool installed = (QAccessible::installFactory(kitFactory), true);
    (void)installed;
    // try_emplace leaves an existing entry untouched, which also keeps the references held by live
    // interfaces valid.
    readings().try_emplace(key, std::move(reading));
}

}  // namespace

void readAs(const QMetaObject& type, Reading reading) {
    read(QString::fromLatin1(type.className()), std::move(reading));
}

// Call this before Qt first asks for the widget's interface, because Qt keeps the interface it has
// made. Widgets sharing a kind share its first reading.
void readAs(QWidget& widget, const char* kind, Reading reading) {
    widget.setProperty(readingProperty, QString::fromLatin1(kind));
    read(QString::fromLatin1(kind), std::move(reading));
}

Reading segmentReading(std::function<bool(const QWidget&)> chosen) {
    return {.role = QAccessible::RadioButton, .state = [chosen](const QWidget& segment, QAccessible::State& state) {
                state.checkable = true;
                state.selectable = true;
                state.checked = state.selected = chosen(segment);
            }};
}

QString plainToolTip(const QWidget& widget) {
    const QString tip = widget.toolTip();
    // Plain text returns early, so the HTML parser can't collapse its spaces or line breaks.
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText().trimmed();
}

void announceName(QWidget* widget) {
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void announceChecked(QWidget* widget) {
    QAccessible::State changed;
    // In a state change event a set bit means that this state changed, not that it is now on, so
    // it is true for unchecking as well.
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void announceValue(QWidget* widget, double value) {
    QAccessibleValueChangeEvent event(widget, value);
    QAccessible::updateAccessibility(&event);
}

void announceFocus(QWidget* widget) {
    QAccessibleEvent event(widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

}  // namespace tolvex::kit
