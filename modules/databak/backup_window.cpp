/*
 * Runs the 자료백업 dialog, which lists the archives in the station's backup folder and makes or
 * restores them through the backup module. A backup always goes into that folder; a restore takes
 * the chosen grid row or a file picked through ask_archive_path. Each call runs on the window's
 * thread under a wait cursor, then the result text is logged to Memo1, the list is reread and a
 * message box reports the outcome.
 */
#include "databak/backup_window.h"

#include "backup/station_backup.h"
#include "ini_file.h"
#include "windows/module_look.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace databak {
namespace {

// kColumns comes last so its value is the column count.
enum Column { kFileColumn, kMadeColumn, kSizeColumn, kColumns };

// The wait cursor while the work runs on the window's thread.
class BusyCursor {
 public:
  // The destructor puts the cursor back, so it is restored on every way out of the block that
  // holds it.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TDataBakFrm::TDataBakFrm(station::StationRoot root, station::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), root_(std::move(root)), boxes_(boxes) {
  setObjectName(QStringLiteral("TDataBakFrm"));
  setWindowTitle(QStringLiteral("자료백업"));
  modules::ApplyModuleLook(this);
  resize(640, 420);
  // ask_archive_path is the member callable BitBtn3Click uses; it opens a file dialog in the
  // archive folder filtered to .tar.gz, and an empty answer means nothing was picked.
  ask_archive_path = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("복원할 보관 파일"), ArchiveFolder(),
                                        QStringLiteral("지점 백업 (*.tar.gz)"));
  };

  // The VOREL_CODE of section 지점 is read only to show in the label; a missing key shows an empty
  // code.
  const QString code = station::ReadIniText(root_.configIni(), QStringLiteral("지점"),
                                            QStringLiteral("VOREL_CODE"), QString());
  Label1 = modules::NamedControl<QLabel>(this, QStringLiteral("Label1"), QStringLiteral("지점"));
  Label1->setText(QStringLiteral("지점 폴더: %1    VOREL 코드: %2\n보관 폴더: %3")
                      .arg(root_.path(), code, ArchiveFolder()));
  StringGrid1 = modules::NamedControl<QTableWidget>(this, QStringLiteral("StringGrid1"),
                                                    QStringLiteral("보관 파일"));
  StringGrid1->setColumnCount(kColumns);
  StringGrid1->setHorizontalHeaderLabels(
      {QStringLiteral("보관 파일"), QStringLiteral("만든 때"), QStringLiteral("크기")});
  StringGrid1->horizontalHeader()->setSectionResizeMode(kFileColumn, QHeaderView::Stretch);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->verticalHeader()->hide();
  BitBtn1 = modules::NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("백업"));
  BitBtn2 = modules::NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("복원"));
  BitBtn3 =
      modules::NamedButton(this, QStringLiteral("BitBtn3"), QStringLiteral("다른 파일에서 복원"));
  BitBtn4 = modules::NamedButton(this, QStringLiteral("BitBtn4"), QStringLiteral("닫기"));
  Memo1 = modules::NamedControl<QPlainTextEdit>(this, QStringLiteral("Memo1"),
                                                QStringLiteral("작업 내역"));
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(120);
  connect(BitBtn1, &QPushButton::clicked, this, &TDataBakFrm::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TDataBakFrm::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TDataBakFrm::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn3);
  buttons->addStretch();
  buttons->addWidget(BitBtn4);
  auto* top = new QVBoxLayout(this);
  top->addWidget(Label1);
  top->addWidget(StringGrid1);
  top->addLayout(buttons);
  top->addWidget(Memo1);
  LoadArchives();
}

// Archives live in the backup subfolder of the station folder.
QString TDataBakFrm::ArchiveFolder() const { return root_.file(QStringLiteral("backup")); }

// Every cell keeps the archive's full path under Qt::UserRole, so BitBtn2Click gets it from
// whichever cell is current. 만든 때 is the file's modification time, and the first row, the newest
// archive, is selected after each reload.
void TDataBakFrm::LoadArchives() {
  const QStringList archives = backup::StationArchives(ArchiveFolder());
  StringGrid1->setRowCount(static_cast<int>(archives.size()));
  const QLocale locale;
  for (int row = 0; row < archives.size(); ++row) {
    const QFileInfo info(archives[row]);
    const auto cell = [&](int column, const QString& text) {
      auto* item = new QTableWidgetItem(text);
      item->setData(Qt::UserRole, info.filePath());
      StringGrid1->setItem(row, column, item);
    };
    cell(kFileColumn, info.fileName());
    cell(kMadeColumn, info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    cell(kSizeColumn, locale.formattedDataSize(info.size()));
  }
  if (!archives.isEmpty()) StringGrid1->selectRow(0);
}

void TDataBakFrm::Log(const QString& text) {
  Memo1->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("[HH:mm:ss] ")) +
                         text);
}

// The folder is passed with a trailing '/' so BackupStation treats it as a folder even before it
// exists and names the archive itself. The list is reread whether or not the backup worked.
void TDataBakFrm::BitBtn1Click() {
  backup::BackupOptions options;
  options.program = QStringLiteral("databak %1").arg(QStringLiteral(KELMARFB_VERSION));
  backup::BackupResult result;
  {
    BusyCursor busy;
    result = backup::BackupStation(root_, ArchiveFolder() + u'/', options);
  }
  Log(result.text);
  LoadArchives();
  if (result.ok)
    boxes_.information(result.text);
  else
    boxes_.warning(result.text);
}

// The path comes from the current cell's UserRole; with no current cell nothing was chosen.
void TDataBakFrm::BitBtn2Click() {
  const QTableWidgetItem* chosen = StringGrid1->currentItem();
  if (!chosen) {
    boxes_.warning(QStringLiteral("복원할 보관 파일을 고르십시오."));
    return;
  }
  Restore(chosen->data(Qt::UserRole).toString());
}

void TDataBakFrm::BitBtn3Click() {
  const QString archive = ask_archive_path();
  if (!archive.isEmpty()) Restore(archive);
}

// confirm puts RestoreQuestion to the clerk; a no gives Declined, which is only logged and not
// reported again in a box, while every other outcome other than Restored shows a warning.
void TDataBakFrm::Restore(const QString& archive) {
  backup::RestoreOptions options;
  options.confirm = [this](const backup::BackupInfo& info, const QString& station) {
    return boxes_.question(backup::RestoreQuestion(info, station));
  };
  backup::RestoreResult result;
  {
    BusyCursor busy;
    result = backup::RestoreStation(root_, archive, options);
  }
  Log(result.text);
  LoadArchives();
  if (result.outcome == backup::RestoreOutcome::Restored)
    boxes_.information(result.text);
  else if (result.outcome != backup::RestoreOutcome::Declined)
    boxes_.warning(result.text);
}

}  // namespace databak
