#pragma once
// The server program: its command line, registration and the run of one process.
#include <QString>
#include <QStringList>

namespace qrn::server {

enum class Switch { None, RegServer, UnregServer, Automation, Embedding, CreateDb, DemoData, Unknown };

// The switch of the command line: "/" or "-" followed by a name, matched without regard to case.
Switch parseSwitch(const QStringList& args);

// Runs the program as the switch says; returns the exit code.
int runServer(const QString& apppath, Switch sw);

}  // namespace qrn::server
