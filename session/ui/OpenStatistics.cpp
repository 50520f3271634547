/*
 * Builds the Statistics window from the request, gives it the recording note and weak-spot action,
 * then runs it modally.
 */
#include "session/ui/OpenStatistics.h"

void zptOpenStatistics(const zpt::StatisticsRequest& request)
{
    zpt::TfmStatistics window(request.history, request.paths, request.dialogs, request.prompts, request.parent);
    window.setRecordingNote(request.recordingNote);
    window.setWeakSpotsAction(request.contest, request.weakSpots);
    window.exec();
}
