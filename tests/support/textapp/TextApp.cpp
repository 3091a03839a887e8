// Another application on the test desktop: a window with three text fields, a line edit, a multi-line text and a
// password field, for the tests that read, copy and type into other applications.
// Arguments:
//   --field line|text|password|none   the field with the focus
//   --field paragraph                  instead of the three, a document of one paragraph whose accessible object is
//                                      replaced at each key (ParagraphView), focused
//   --focus-events document            its focus events name the document, not the paragraph
//   --menus N                          a menu bar of N empty menus above the fields
//   --text TEXT or --text-length N     its text (N digits)
//   --cursor N, --select START LENGTH  its caret or selection (UTF-16 units)
//   --paste on|off                     an Edit menu whose Paste item, bound to Ctrl+V, is enabled or not
//   --clipboard TYPE TEXT              owns the clipboard with TEXT under the MIME type TYPE (repeatable: one item
//                                      with several types)
//   --clipboard-fill TYPE BYTES        the same with BYTES bytes of data
//   --background                       no window: only the clipboard (ready at once)
//   --clipboard-manager DELAY_MS       as a clipboard manager: DELAY_MS after each new clipboard content of another
//                                      client it reads every type of it and, unless it carries
//                                      x-kde-passwordManagerHint "secret", takes the clipboard over with a copy
//   --retake-on-usr1                   as a clipboard manager: at SIGUSR1 takes the clipboard again with the text it
//                                      took last, stamped with the server's present time (a client that has not heard
//                                      of that moment yet loses its next claim), and says "manager retook <count>"
//   --terminal                         behaves as a terminal that binds Ctrl+Shift+C and Ctrl+Shift+V to copy and
//                                      paste (GNOME Terminal's WM_CLASS); a plain Ctrl+C interrupts (and says so)
//   --stamps                           also "changed <field> <nanoseconds>" at each change of a field's text and
//                                      "pressed ctrl+<key> <nanoseconds>" after each "key" line, by the steady clock,
//                                      which the processes of the machine share
//   --exec PROGRAM [ARGUMENTS...]      last: starts a program as its child on the same standard input and output
// It prints "ready <window id>" once its window is active and the field has the focus, then
// "state <field> <cursor> <selection start> <selection length> <base64 of the text>" whenever a field changes,
// "manager read <base64 of the text>" and "manager took <base64 of the text>" as a clipboard manager,
// "key <modifiers>+<key>" for each Ctrl key it is sent (modifiers "ctrl" or "ctrl+shift"), "key escape" for each
// Escape, "interrupt" for a terminal's Ctrl+C, and "paste" when the Paste menu item runs.

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "ParagraphView.hpp"

namespace {

struct Options {
    QString field = "line";
    QString text;
    int cursor = -1;
    int selectStart = -1;
    int selectLength = 0;
    QString paste;  // "on", "off" or empty: no menu
    std::vector<std::pair<QString, QByteArray>> clipboard;
    bool background = false;
    bool terminal = false;
    int managerDelay = -1;  // not a clipboard manager
    bool retakeOnSignal = false;
    bool stamps = false;
    bool focusNamesDocument = false;
    int menus = 0;
    QStringList exec;  // a program and its arguments
};

Options parse(const QStringList& arguments) {
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        auto next = [&] { return i + 1 < arguments.size() ? arguments[++i] : QString(); };
        if (name == "--field") options.field = next();
        if (name == "--text") options.text = next();
        if (name == "--text-length") {
            const int length = next().toInt();
            for (int at = 0; at < length; ++at) options.text.append(QChar('0' + at % 10));
        }
        if (name == "--cursor") options.cursor = next().toInt();
        if (name == "--select") {
            options.selectStart = next().toInt();
            options.selectLength = next().toInt();
        }
        if (name == "--paste") options.paste = next();
        if (name == "--clipboard") {
            const QString type = next();
            options.clipboard.emplace_back(type, next().toUtf8());
        }
        if (name == "--clipboard-fill") {
            const QString type = next();
            options.clipboard.emplace_back(type, QByteArray(next().toInt(), 'x'));
        }
        if (name == "--background") options.background = true;
        if (name == "--terminal") options.terminal = true;
        if (name == "--stamps") options.stamps = true;
        if (name == "--focus-events") options.focusNamesDocument = next() == "document";
        if (name == "--menus") options.menus = next().toInt();
        if (name == "--clipboard-manager") options.managerDelay = next().toInt();
        if (name == "--retake-on-usr1") options.retakeOnSignal = true;
        if (name == "--exec") {
            options.exec = arguments.mid(i + 1);
            break;
        }
    }
    return options;
}

void print(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void report(const char* name, int cursor, int selectionStart, int selectionLength, const QString& text) {
    print(QByteArray("state ") + name + ' ' + QByteArray::number(cursor) + ' ' + QByteArray::number(selectionStart) +
          ' ' + QByteArray::number(selectionLength) + ' ' + text.toUtf8().toBase64());
}

void watch(QLineEdit* edit, const char* name) {
    auto send = [edit, name] {
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        report(name, edit->cursorPosition(), start, edit->selectedText().size(), edit->text());
    };
    QObject::connect(edit, &QLineEdit::textChanged, send);
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, send);
    QObject::connect(edit, &QLineEdit::selectionChanged, send);
}

void watch(QPlainTextEdit* edit, const char* name) {
    auto send = [edit, name] {
        const QTextCursor cursor = edit->textCursor();
        report(name, cursor.position(), cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(),
               edit->toPlainText());
    };
    QObject::connect(edit, &QPlainTextEdit::textChanged, send);
    QObject::connect(edit, &QPlainTextEdit::cursorPositionChanged, send);
}

void stamp(const QByteArray& what) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    print(what + ' ' + QByteArray::number(static_cast<qlonglong>(std::chrono::nanoseconds(now).count())));
}

// Says which Ctrl keys and Escapes arrive; as a terminal, takes Ctrl+C for an interrupt and Ctrl+Shift+C and V for
// the clipboard.
class KeyWatch : public QObject {
public:
    KeyWatch(bool terminal, bool stamps) : terminal_(terminal), stamps_(stamps) {}

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const bool override = event->type() == QEvent::ShortcutOverride;
        if (!override && event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!override && key->key() == Qt::Key_Escape) {
            print("key escape");
            return false;
        }
        const auto modifiers = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (!(modifiers & Qt::ControlModifier) || key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return false;
        if (override) {
            // The terminal's keys are its own, never the field's shortcuts.
            if (terminal_) event->accept();
            return false;
        }
        const bool shift = modifiers & Qt::ShiftModifier;
        const QByteArray keys = QByteArray("ctrl") + (shift ? "+shift+" : "+") + char('a' + (key->key() - Qt::Key_A));
        print("key " + keys);
        if (stamps_) stamp("pressed " + keys);
        if (!terminal_) return false;
        auto* edit = qobject_cast<QLineEdit*>(target);
        if (key->key() == Qt::Key_C && !shift) print("interrupt");
        if (edit && key->key() == Qt::Key_C && shift) edit->copy();
        if (edit && key->key() == Qt::Key_V && shift) edit->paste();
        return true;
    }

private:
    bool terminal_;
    bool stamps_;
};

void ownClipboard(const Options& options) {
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : options.clipboard) data->setData(type, bytes);
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QString lastTaken;  // by the clipboard manager

// Takes over every new clipboard content of others that is not marked secret, as clipboard histories do.
void manageClipboard(int delay) {
    QClipboard* clipboard = QApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard, delay] {
        if (clipboard->ownsClipboard()) return;
        QTimer::singleShot(delay, [clipboard] {
            const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
            if (clipboard->ownsClipboard() || !data) return;
            auto* copy = new QMimeData;
            for (const QString& type : data->formats()) copy->setData(type, data->data(type));
            print("manager read " + copy->text().toUtf8().toBase64());
            if (copy->data("x-kde-passwordManagerHint") == "secret") {
                delete copy;
                return;
            }
            print("manager took " + copy->text().toUtf8().toBase64());
            lastTaken = copy->text();
            clipboard->setMimeData(copy, QClipboard::Clipboard);
        });
    });
}

// Brings Qt up to the server's present time: an empty change of a root window property, whose notification Qt
// handles and takes its time from.
class ServerTime final : public QAbstractNativeEventFilter {
public:
    ServerTime() { QCoreApplication::instance()->installNativeEventFilter(this); }

    void catchUp() {
        const auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* x11 = native->connection();
        const char name[] = "_TEXTAPP_SERVER_TIME";
        auto* reply = xcb_intern_atom_reply(x11, xcb_intern_atom(x11, 0, sizeof name - 1, name), nullptr);
        atom_ = reply->atom;
        std::free(reply);
        seen_ = false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x11)).data->root;
        xcb_change_property(x11, XCB_PROP_MODE_APPEND, root, atom_, XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(x11);
        QElapsedTimer waited;
        waited.start();
        while (!seen_ && waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == atom_)
            seen_ = true;
        return false;
    }

private:
    xcb_atom_t atom_ = XCB_ATOM_NONE;
    bool seen_ = false;
};

int signalPipe[2] = {-1, -1};

// At SIGUSR1, the text taken last is claimed again at the present time.
void retakeOnSignal() {
    if (::pipe(signalPipe) != 0) return;
    std::signal(SIGUSR1, [](int) { [[maybe_unused]] const auto written = ::write(signalPipe[1], "r", 1); });
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    auto* time = new ServerTime;
    QObject::connect(notifier, &QSocketNotifier::activated, [time, count = 0]() mutable {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        auto* copy = new QMimeData;
        copy->setText(lastTaken);
        time->catchUp();
        QApplication::clipboard()->setMimeData(copy, QClipboard::Clipboard);
        print("manager retook " + QByteArray::number(++count));
    });
}

void addEditMenu(QWidget& window, QVBoxLayout* layout, bool enabled) {
    auto* bar = new QMenuBar(&window);
    QMenu* edit = bar->addMenu("Edit");
    QAction* paste = edit->addAction("Paste");
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    paste->setEnabled(enabled);
    QObject::connect(paste, &QAction::triggered, [] { print("paste"); });
    layout->setMenuBar(bar);
}

void addMenus(QWidget& window, QVBoxLayout* layout, int count) {
    auto* bar = new QMenuBar(&window);
    for (int i = 0; i < count; ++i) bar->addMenu("Menu " + QString::number(i));
    layout->setMenuBar(bar);
}

}  // namespace

int main(int argc, char** argv) {
    // A terminal's WM_CLASS, which Qt takes from these two names.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--terminal") qputenv("RESOURCE_NAME", "gnome-terminal-server");
    }
    QApplication app(argc, argv);
    const Options options = parse(app.arguments());
    if (options.terminal) QApplication::setApplicationName("Gnome-terminal");
    if (!options.clipboard.empty()) ownClipboard(options);
    if (options.managerDelay >= 0) manageClipboard(options.managerDelay);
    if (options.retakeOnSignal) retakeOnSignal();
    if (options.background) {
        QTimer::singleShot(0, [] { print("ready 0"); });
        return app.exec();
    }

    QWidget window;
    window.setWindowTitle("text test");
    auto* layout = new QVBoxLayout(&window);
    if (!options.paste.isEmpty()) addEditMenu(window, layout, options.paste == "on");
    if (options.menus > 0) addMenus(window, layout, options.menus);
    KeyWatch keys(options.terminal, options.stamps);
    QWidget* focused = nullptr;
    if (options.field == "none") {
        layout->addWidget(new QLabel("nothing to type into"));
    } else if (options.field == "paragraph") {
        auto* view = new ParagraphView(options.text, options.focusNamesDocument, [](const ParagraphView& changed) {
            report("paragraph", changed.cursor(), changed.cursor(), 0, changed.text());
        });
        layout->addWidget(view);
        focused = view;
    } else {
        auto* line = new QLineEdit;
        line->setMaxLength(1 << 20);
        auto* text = new QPlainTextEdit;
        auto* password = new QLineEdit;
        password->setEchoMode(QLineEdit::Password);
        layout->addWidget(line);
        layout->addWidget(text);
        layout->addWidget(password);
        line->installEventFilter(&keys);
        text->installEventFilter(&keys);
        password->installEventFilter(&keys);
        if (options.field == "text") {
            text->setPlainText(options.text);
            QTextCursor cursor = text->textCursor();
            if (options.selectStart >= 0) {
                cursor.setPosition(options.selectStart);
                cursor.setPosition(options.selectStart + options.selectLength, QTextCursor::KeepAnchor);
            } else {
                cursor.setPosition(options.cursor >= 0 ? options.cursor : static_cast<int>(options.text.size()));
            }
            text->setTextCursor(cursor);
            focused = text;
        } else {
            QLineEdit* edit = options.field == "password" ? password : line;
            edit->setText(options.text);
            if (options.selectStart >= 0)
                edit->setSelection(options.selectStart, options.selectLength);
            else if (options.cursor >= 0)
                edit->setCursorPosition(options.cursor);
            focused = edit;
        }
        if (options.stamps) {
            QObject::connect(line, &QLineEdit::textChanged, [] { stamp("changed line"); });
            QObject::connect(text, &QPlainTextEdit::textChanged, [] { stamp("changed text"); });
            QObject::connect(password, &QLineEdit::textChanged, [] { stamp("changed password"); });
        }
        watch(line, "line");
        watch(text, "text");
        watch(password, "password");
    }
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    if (focused) focused->setFocus();

    // Without a window manager the window takes the keyboard focus itself; say so once it has it.
    auto* readiness = new QTimer(&window);
    QObject::connect(readiness, &QTimer::timeout, [&window, focused, readiness] {
        if (!window.isActiveWindow() || (focused && !focused->hasFocus())) {
            window.activateWindow();
            return;
        }
        readiness->stop();
        print("ready " + QByteArray::number(static_cast<qulonglong>(window.winId())));
    });
    readiness->start(20);

    QProcess child;
    if (!options.exec.isEmpty()) {
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.setInputChannelMode(QProcess::ForwardedInputChannel);
        child.start(options.exec.first(), options.exec.mid(1));
    }
    return app.exec();
}
