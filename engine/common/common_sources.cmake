# orv_engine_common: worker threads, engine log, file, common, GPU and image helpers,
# layer pixel files and the PDATA history with its journal.
list(APPEND ORV_COMMON_SOURCES
  CommonLogging.h CommonLogging.cpp
  thread_facts.h thread_facts_linux.cpp
  DetachedThread.h
  TaskQueueThread.h TaskQueueThread.cpp
  TaskThread.h TaskThread.cpp
  PoolJobs.h PoolJobs.cpp
  OrvLog.h OrvLog.cpp LoggerManager.h LoggerManager.cpp
  file_move.h file_move_linux.cpp
  PooledBuffer.h
  FileHelper.h FileHelper.cpp FileHelperWrite.cpp FileHelperZip.cpp
  CommonHelpers.h CommonHelpers.cpp
  GpuHelper.h GpuHelper.cpp
  ImageHelpers.h ImageHelpers.cpp
  DraftIOHelpder.h DraftIOHelpder.cpp
  PdataFile.h PdataFile.cpp PdataJournal.h PdataJournal.cpp PdataHistory.h PdataHistory.cpp
)
