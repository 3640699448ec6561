/*
 * Fetches the vehicle list's later pages on a thread of its own. start launches run, which fills a
 * private list, completes each vehicle's flow, counts the opened ones and, when asked, builds
 * search texts. It then queues the completion onto the receiver's thread with shared pointers to
 * both results. The destructor stops and joins the thread, so run never outlives the fields it
 * uses.
 */
#include "windows/fleet/TDownTread.h"

#include <QMetaObject>

#include "Korvane/VehicleCalls.h"
#include "windows/fleet/VehicleCells.h"

TDownTread::TDownTread(std::string registerContactNumber, int totalResults, int sortIndex, bool searchTexts,
                       QObject* receiver, Completion onDownloaded)
    : registerContactNumber_(std::move(registerContactNumber)),
      moreCars_(std::make_shared<Korvane::TCars>()),
      searchTexts_(std::make_shared<SearchTexts>()),
      makeSearchTexts_(searchTexts),
      sortIndex_(sortIndex),
      receiver_(receiver),
      onDownloaded_(std::move(onDownloaded)) {
  // The page-1 total travels in the list handed to LoadMorePages.
  moreCars_->total_results = totalResults;
}

TDownTread::~TDownTread() {
  // Stopping first lets join wait only for the page in flight, not the whole download.
  requestStop();
  join();
}

void TDownTread::start() {
  // Capturing this relies on the destructor's join to keep the object alive while run works.
  thread_ = std::thread([this] { run(); });
}

void TDownTread::join() {
  if (thread_.joinable()) thread_.join();
}

void TDownTread::run() {
  Korvane::LoadMorePages(registerContactNumber_, *moreCars_, sortIndex_, &stop_);
  // The records are this thread's own until they are handed on.
  if (moreCars_->cars) {
    for (const Korvane::CarPtr& car : *moreCars_->cars) fleet::CompleteFlow(*car);
    // Counted here, off the GUI thread, so the receiver only adds this to the count of earlier
    // records.
    openedAmongMore_ = Korvane::CountOpened(moreCars_->cars->begin(), moreCars_->cars->end());
    if (makeSearchTexts_) {
      searchTexts_->reserve(moreCars_->cars->size());
      // One text per vehicle, in the list's order, so texts and vehicles line up by index.
      for (const Korvane::CarPtr& car : *moreCars_->cars) searchTexts_->push_back(fleet::CarSearchText(*car));
    }
  }
  // The receiver outlives the thread: its owner waits for the thread before releasing it.
  QMetaObject::invokeMethod(
      receiver_, [completion = onDownloaded_, cars = moreCars_, texts = searchTexts_] { completion(cars, texts); },
      Qt::QueuedConnection);
}
