#pragma once
// Every modal question and timed message of the client goes through one Messenger, so that
// tests answer them without a screen. The program installs the one over the message window;
// until one is installed, messages go to the debug output and questions are answered "no".
#include <QString>
#include <functional>

namespace qrn::client {

// Kinds of the message window: "yes" blue, "no" red, any other word (callers use "caution")
// green.
inline const QString kMsgYes = QStringLiteral("yes");
inline const QString kMsgNo = QStringLiteral("no");
inline const QString kMsgCaution = QStringLiteral("caution");

class Messenger {
  public:
    virtual ~Messenger() = default;
    // The timed message window: closes after seconds (0 waits for its button).
    virtual void showmsg(const QString& text, int seconds, const QString& kind) = 0;
    // The yes/no question box; true for yes.
    virtual bool askyesno(const QString& text, const QString& caption) = 0;
    // The same question where Esc (or the box's close button) answers neither.
    enum class Answer { Yes, No, Dismissed };
    virtual Answer askyesnoesc(const QString& text, const QString& caption) {
        return askyesno(text, caption) ? Answer::Yes : Answer::No;
    }
    // An error box with an OK button.
    virtual void errorbox(const QString& text) = 0;
    // A plain message box with an OK button (a success, a notice); the timed window by default.
    virtual void infobox(const QString& text) { showmsg(text, 0, kMsgYes); }
    // An input box; false when cancelled, else *value holds the answer.
    virtual bool inputquery(const QString& caption, const QString& prompt, QString* value) = 0;
    // An input box whose text is not shown while typed (a password); as inputquery otherwise.
    virtual bool inputsecret(const QString& caption, const QString& prompt, QString* value) {
        return inputquery(caption, prompt, value);
    }
};

// The installed messenger (never null); install nullptr to go back to the default.
Messenger& messenger();
void setMessenger(Messenger* m);

void showmsg(const QString& text, int seconds, const QString& kind);
bool askyesno(const QString& text, const QString& caption);

// The end of the program as a handler asks for it: the program ends when the running handler
// returns to the event loop. The program installs the handler that quits its loop; the request
// is remembered either way, so the start-up sees it before the loop runs.
void requestProgramEnd();
bool programEndRequested();
void setProgramEndHandler(std::function<void()> h);
// Forgets an earlier request (a new run in tests).
void resetProgramEnd();

}  // namespace qrn::client
