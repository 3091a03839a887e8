// A window with three text fields for fieldwatch's tests: a line edit, a multi-line text and a password
// field. Arguments: --field line|text|password|none (the one with the focus), --text TEXT or
// --text-length N (digits), --cursor N, --select START LENGTH (UTF-16 units), and last --exec PROGRAM
// [ARGUMENTS...] to start a program as its child on the same standard input and output.
// It prints "ready <window id>" once its window is active and the field has the focus, then
// "state <field> <cursor> <selection start> <selection length> <base64 of the text>" whenever a field changes.

#include <QApplication>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

struct Options {
    QString field = "line";
    QString text;
    int cursor = -1;
    int selectStart = -1;
    int selectLength = 0;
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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Options options = parse(app.arguments());

    QWidget window;
    window.setWindowTitle("fieldwatch test");
    auto* layout = new QVBoxLayout(&window);
    QWidget* focused = nullptr;
    if (options.field == "none") {
        layout->addWidget(new QLabel("nothing to type into"));
    } else {
        auto* line = new QLineEdit;
        line->setMaxLength(1 << 20);
        auto* text = new QPlainTextEdit;
        auto* password = new QLineEdit;
        password->setEchoMode(QLineEdit::Password);
        layout->addWidget(line);
        layout->addWidget(text);
        layout->addWidget(password);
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
