// Qt's own dialogs speak Chinese: the standard buttons of message and input boxes, the date
// picker and its calendar, the context menu of a text box; and every window has the program icon.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QToolButton>

#include "qrnapplication.h"

using qrn::client::QrnApplication;

namespace {

// The texts that w and its visible children show: captions of buttons and labels, menu entries
// without their shortcut keys.
QStringList visibleTexts(QWidget* w) {
    QStringList out;
    QList<QWidget*> all = w->findChildren<QWidget*>();
    all.prepend(w);
    for (QWidget* c : all) {
        if (!c->isVisibleTo(w) && c != w) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) out << b->text();
        if (auto* l = qobject_cast<QLabel*>(c)) out << l->text();
        if (auto* e = qobject_cast<QLineEdit*>(c)) out << e->text();
    }
    if (auto* m = qobject_cast<QMenu*>(w))
        for (QAction* a : m->actions())
            if (a->isVisible() && !a->isSeparator()) out << a->text().section(QLatin1Char('\t'), 0, 0);
    return out;
}

// The texts in which a Latin letter is left once the mnemonic marks ("(&Y)", "&") are taken out.
QStringList english(const QStringList& texts) {
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&"));
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    QStringList out;
    for (const QString& t : texts)
        if (QString(t).remove(mnemonic).contains(letter)) out << t;
    return out;
}

TEST(LooksTest, StandardDialogsShowNoEnglish) {
    QMessageBox yesNo(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("真的退出吗?"),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    yesNo.show();
    EXPECT_EQ(english(visibleTexts(&yesNo)), QStringList());

    QInputDialog input;
    input.setWindowTitle(QStringLiteral("来电效果模拟"));
    input.setLabelText(QStringLiteral("请输入模拟电话号号:"));
    input.setTextValue(QStringLiteral("0"));
    input.show();
    EXPECT_EQ(english(visibleTexts(&input)), QStringList());

    // A date box without a format of its own, and the calendar it opens.
    QDateEdit picker(QDate(2026, 12, 26));
    picker.setCalendarPopup(true);
    picker.show();
    EXPECT_EQ(english({picker.text()}), QStringList());
    QCalendarWidget* calendar = picker.calendarWidget();
    calendar->show();
    EXPECT_EQ(english(visibleTexts(calendar)), QStringList());
    QStringList days;
    for (int d = 1; d <= 7; ++d) days << calendar->locale().dayName(d, QLocale::ShortFormat);
    EXPECT_EQ(english(days), QStringList());

    QLineEdit box(QStringLiteral("东街3号"));
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    ASSERT_GE(menu->actions().size(), 5);
    EXPECT_EQ(english(visibleTexts(menu.get())), QStringList());
}

TEST(LooksTest, EveryWindowHasTheProgramIcon) {
    EXPECT_FALSE(QrnApplication::programIcon().isNull());
    EXPECT_FALSE(QrnApplication::programIcon().pixmap(16, 16).isNull());
    QWidget w;
    EXPECT_FALSE(w.windowIcon().isNull());
}

}  // namespace
