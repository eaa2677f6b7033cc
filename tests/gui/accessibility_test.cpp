// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader finds in MainWindow: every control named, the list by its own name
// with only the columns the window shows.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "gui/search_edit.h"
#include "gui/song_list_view.h"
#include "widget_test_support.h"

namespace zevo::test {
namespace {

using MainWindowAccessibilityTest = MainWindowFixture;

QAccessibleInterface* Accessible(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(face, nullptr);
    return face;
}

std::string Name(QAccessibleInterface* face)
{
    return face ? face->text(QAccessible::Name).toStdString() : "";
}

TEST_F(MainWindowAccessibilityTest, EveryControlHasANameAndARole)
{
    window->show();
    const struct {
        QWidget* control;
        std::string name;
        QAccessible::Role role;
    } rows[] = {
        // A window ("frame" on the desktop's bus), which a screen reader announces.
        {window.get(), "芷檀音乐V2.2", QAccessible::Window},
        {window->SongView(), "歌曲列表", QAccessible::Table},
        {window->StandardQualityButton(), "标准", QAccessible::RadioButton},
        {window->HighQualityButton(), "高品", QAccessible::RadioButton},
        {window->SaveFolderEdit(), "下载保存目录", QAccessible::EditableText},
        {window->SearchBox(), "输入歌曲/歌手", QAccessible::EditableText},
        {window->SearchButton(), "搜索", QAccessible::Button},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QAccessibleInterface* face = Accessible(row.control);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(Name(face), row.name);
        EXPECT_EQ(face->role(), row.role);
    }
    // Windows of other kinds keep their own roles.
    EXPECT_EQ(Accessible(window->SongMenu())->role(), QAccessible::PopupMenu);
    // The edit boxes are labelled by the words beside them.
    for (QLineEdit* edit :
         {window->SaveFolderEdit(), static_cast<QLineEdit*>(window->SearchBox())}) {
        const auto labels = Accessible(edit)->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.front().first->role(), QAccessible::StaticText);
    }
    // Every control of the window has a name a screen reader can say.
    QAccessibleInterface* face = Accessible(window.get());
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_FALSE(child->text(QAccessible::Name).isEmpty())
            << child->object()->objectName().toStdString();
    }
}

TEST_F(MainWindowAccessibilityTest, TheListAnnouncesOnlyItsVisibleColumns)
{
    window->show();
    FillRows(3);
    songs.SetCell(1, kColumnSinger, "singer 2");
    songs.SetCell(1, kColumnRid, "MUSIC_2");
    songs.SetCell(1, kColumnPicture, "http://pic.test/2.jpg");
    songs.SetCell(1, kColumnAac, "http://media.test/2.aac");
    QCoreApplication::processEvents();

    QAccessibleInterface* list = Accessible(window->SongView());
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 5);
    EXPECT_EQ(table->rowCount(), 3);
    const std::string headers[] = {"id", "歌曲名称", "歌手", "专辑", "音质选择    标准   高品"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(table->columnDescription(column).toStdString(), headers[column]);

    // Whatever way a reader walks the list, no cell holds the rid or the addresses.
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* child = list->child(i);
        ASSERT_NE(child, nullptr) << i;
        const std::string text = Name(child);
        EXPECT_EQ(text.find("MUSIC_2"), std::string::npos);
        EXPECT_EQ(text.find("http://"), std::string::npos);
        EXPECT_NE(text, "rid");
        EXPECT_NE(text, "artist_pic");
        EXPECT_NE(text, "aac");
    }
    QAccessibleInterface* singer = table->cellAt(1, 2);
    ASSERT_NE(singer, nullptr);
    EXPECT_EQ(Name(singer), "singer 2");
    EXPECT_EQ(singer->tableCellInterface()->columnIndex(), 2);
    EXPECT_EQ(singer->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(list->indexOfChild(singer), list->indexOfChild(table->cellAt(1, 0)) + 2);
    EXPECT_EQ(Name(table->cellAt(2, 4)), "");
    EXPECT_EQ(table->cellAt(0, 5), nullptr);

    // A new search gives new rows. A screen reader's bridge hands the list's reset to the
    // table as it happens; the offscreen platform has no bridge, so the test hands it on.
    FillRows(1);
    QAccessibleTableModelChangeEvent reset(window->SongView(),
                                           QAccessibleTableModelChangeEvent::ModelReset);
    table->modelChange(&reset);
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(Name(table->cellAt(0, 1)), "song 1");
}

} // namespace
} // namespace zevo::test
