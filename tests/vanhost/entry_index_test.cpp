// The host's store of entries as every request sees it: whatever changed in the entries folder
// since the last request, by the host or by anyone else, is in the next answer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "entry_store.h"

using namespace vanhost;

namespace {

class EntryIndexTest : public testing::Test {
 protected:
  QString entries(const QString& name = {}) const {
    return dir_.filePath(QStringLiteral("entries/") + name);
  }

  // Written in place over an existing file: same inode, as an editor or a test writes it.
  void write(const QString& name, const QByteArray& date, const QByteArray& serial = "001") {
    QDir().mkpath(entries());
    QFile file(entries(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[entry]\r\nstation=ST01\r\ndate=" + date + "\r\nserial=" + serial + "\r\n");
  }

  // id:date of every entry, in the store's order.
  QStringList listed() const {
    QStringList out;
    for (const ListEntry& e : store_.entries())
      out << e.id + u':' + QString::fromLatin1(e.date + '/' + e.serial);
    return out;
  }

  QTemporaryDir dir_;
  EntryStore store_{dir_.path()};
};

TEST_F(EntryIndexTest, EveryChangeBetweenRequestsIsInTheNextAnswer) {
  EXPECT_EQ(listed(), QStringList());

  write(QStringLiteral("a.ini"), "20261217");
  EXPECT_EQ(listed(), QStringList({u"a:20261217/001"_qs}));

  write(QStringLiteral("b.ini"), "20261216");
  write(QStringLiteral("notes.txt"), "20261201");
  EXPECT_EQ(listed(), QStringList({u"b:20261216/001"_qs, u"a:20261217/001"_qs}));

  write(QStringLiteral("a.ini"), "20261215", "007");
  EXPECT_EQ(listed(), QStringList({u"a:20261215/007"_qs, u"b:20261216/001"_qs}));

  ASSERT_TRUE(QFile::rename(entries(u"b.ini"_qs), entries(u"b.old"_qs)));
  EXPECT_EQ(listed(), QStringList({u"a:20261215/007"_qs}));

  ASSERT_TRUE(QFile::rename(entries(u"b.old"_qs), entries(u"c.ini"_qs)));
  ASSERT_TRUE(QFile::remove(entries(u"a.ini"_qs)));
  EXPECT_EQ(listed(), QStringList({u"c:20261216/001"_qs}));

  // The whole folder replaced: the new one is read.
  ASSERT_TRUE(QDir(entries()).removeRecursively());
  EXPECT_EQ(listed(), QStringList());
  write(QStringLiteral("d.ini"), "20261218");
  EXPECT_EQ(listed(), QStringList({u"d:20261218/001"_qs}));
}

TEST_F(EntryIndexTest, HostWritesAndEqualKeysKeepTheirOrder) {
  write(QStringLiteral("y.ini"), "20261217");
  write(QStringLiteral("x.ini"), "20261217");
  EXPECT_EQ(listed(), QStringList({u"x:20261217/001"_qs, u"y:20261217/001"_qs}));

  ListEntry added;
  added.id = QStringLiteral("w");
  added.station = "ST01";
  added.date = "20261217";
  added.serial = "001";
  added.file = QStringLiteral("files/w.dat");
  QString error;
  ASSERT_TRUE(store_.addEntry(added, {"R1"}, &error)) << error.toStdString();
  EXPECT_EQ(listed(),
            QStringList({u"w:20261217/001"_qs, u"x:20261217/001"_qs, u"y:20261217/001"_qs}));

  ASSERT_TRUE(store_.countFetch(store_.entries().first(), &error));
  EXPECT_EQ(store_.entries().first().fetched, 1);
}

}  // namespace
