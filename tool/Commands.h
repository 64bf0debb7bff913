#pragma once
// The subcommands of clustertool. Each takes the arguments from its own name on
// (argv[0] is the command name) and returns the process exit status: 0 success,
// 1 a failure of the work (a bad file, a failed relaxation), 2 a usage error.
// Data goes to standard output, progress and one-line errors to standard error.

int infoCommand(int argc, char** argv);      // tool/InfoCommand.cpp
int convertCommand(int argc, char** argv);   // tool/ConvertCommand.cpp
int relaxCommand(int argc, char** argv);     // tool/RelaxCommand.cpp
int renderCommand(int argc, char** argv);    // tool/RenderCommand.cpp
int searchCommand(int argc, char** argv);    // tool/SearchCommand.cpp
int recordsCommand(int argc, char** argv);   // tool/RecordsCommand.cpp
int tableCommand(int argc, char** argv);     // tool/TableCommand.cpp
int logCommand(int argc, char** argv);       // tool/LogCommand.cpp
