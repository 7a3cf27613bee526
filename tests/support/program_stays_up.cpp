/*
 * Starts the program with the station folder in KELMARFB_ROOT on Qt's offscreen platform. It
 * expects the program still running after 1.5 seconds, then asks it to end and expects it gone
 * within ten seconds.
 */
#include "program_stays_up.h"

#include <gtest/gtest.h>
#include <QProcess>

void ExpectProgramStaysUp(const QString& program, const QString& station_folder) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KELMARFB_ROOT"), station_folder);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(env);
  process.start(program);
  ASSERT_TRUE(process.waitForStarted()) << program.toStdString();
  EXPECT_FALSE(process.waitForFinished(1500)) << process.readAllStandardError().toStdString();
  process.terminate();
  EXPECT_TRUE(process.waitForFinished(10000));
}
