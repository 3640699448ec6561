// The background download of the vehicle list's pages 2 and up. It makes its service calls on
// a thread of its own with the inputs it was given, collects the vehicles into a list of its
// own, completes their destinations, makes their search texts when the search is in use, and
// hands all that to its receiver on the GUI thread: the GUI thread only has to append it.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Korvane/FleetList.h"
#include "windows/fleet/search/SearchQuery.h"

class TDownTread {
 public:
  using SearchTexts = std::vector<fleet::TRowSearchText>;
  // The vehicles, and their search texts (none when they were not asked for).
  using Completion = std::function<void(std::shared_ptr<Korvane::TCars>, std::shared_ptr<SearchTexts>)>;

  // `totalResults` as page 1 reported it; the new rows' search texts are made when
  // `searchTexts`; `onDownloaded` runs on `receiver`'s (the GUI) thread.
  TDownTread(std::string registerContactNumber, int totalResults, int sortIndex, bool searchTexts, QObject* receiver,
             Completion onDownloaded);
  // Asks the thread to stop and waits for it.
  ~TDownTread();
  TDownTread(const TDownTread&) = delete;
  TDownTread& operator=(const TDownTread&) = delete;

  void start();
  // The download ends after the page it is fetching; the vehicles so far are still handed on.
  void requestStop() { stop_ = true; }
  // Waits for the thread to end (it ends right after handing its list on).
  void join();

  int sortIndex() const { return sortIndex_; }
  // Of the vehicles handed on, those whose locating is opened; read once the thread ended.
  int openedAmongMore() const { return openedAmongMore_; }

 private:
  void run();

  std::string registerContactNumber_;
  std::shared_ptr<Korvane::TCars> moreCars_;
  std::shared_ptr<SearchTexts> searchTexts_;
  bool makeSearchTexts_;
  int sortIndex_;
  QObject* receiver_;
  Completion onDownloaded_;
  int openedAmongMore_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
