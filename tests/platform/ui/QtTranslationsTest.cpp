/*
 * Loads Qt's Portuguese texts through installQtTranslations() and reads them back from the buttons
 * of a message box and a save dialog.
 */
#include "platform/ui/QtTranslations.h"
#include "tests/support/QtApplication.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

// Qt's own texts, as its dialogs show them, once its Portuguese is loaded.
TEST(QtTranslations, QtsOwnDialogsSpeakPortuguese) {
    lumeto::testing::ensureApplication();
    ASSERT_TRUE(lumeto::ui::installQtTranslations());
    // A second call adds nothing.
    ASSERT_TRUE(lumeto::ui::installQtTranslations());
    // The translator is a child of the application, so a second one from the repeated call would
    // be counted here.
    EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), 1);

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes |
                           QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sim"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Não"));

    QFileDialog save;
    // A native dialog belongs to the system and has no Qt button box to find; Qt's own one takes
    // its texts from the translator.
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    const auto* buttons = save.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("&Salvar"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
}
