#pragma once
#include <cstdint>
#include <vector>

#include "zentrak/om.hpp"

namespace Orvik::Error {
inline constexpr int UPDATE_ERR_TOO_MANY_PASSES = 640201;
inline constexpr int UPDATE_ERR_BAD_APP_DATA = 640202;
}  // namespace Orvik::Error

// The update service. Objects are logged for update with integer app-data items; an update run
// calls each logged entity's update in logging order, pass after pass, then deletes the objects
// logged for deletion. Its log lasts until the run ends: within a run an updated object stays
// logged, and logging it again starts a new log entry for the next pass.

// A run that needs more passes than this raises UPDATE_ERR_TOO_MANY_PASSES.
inline constexpr int UPDATE_MAX_PASSES = 1000;

// Logs the object and appends the items to its open log entry (one not yet updated), or to a new
// entry when it has none.
void UPDATE_log_object_to_update(Tag object, int nItems = 0, const int* items = nullptr);
// Appends one item in the same way; an item may name an object (NULL_TAG for none, as for the
// items logged without one).
void UPDATE_log_int_app_data(Tag object, int item);
void UPDATE_log_int_app_data_with_object(Tag object, int item, Tag with);
// The items of the object's latest log entry; 0 when it is not logged.
int UPDATE_ask_int_app_data_count(Tag object);
int UPDATE_ask_int_app_data_item(Tag object, int index);
Tag UPDATE_ask_int_app_data_object(Tag object, int index);
bool UPDATE_is_object_logged(Tag object);
// Whether the object's latest log entry has had its update in the running cycle.
bool UPDATE_is_entity_updated(Tag object);
// A number that moves on whenever a cycle starts or ends and whenever an entry's update or a
// deferred delete is run; it never goes back, not even when the session is reset. Two updates
// whose numbers differ by one ran one right after the other in the same cycle.
std::uint64_t UPDATE_ask_run_serial();

// Takes the object out of the log: an update it was waiting for does not run. Nothing for an
// object that is not logged.
void UPDATE_unlog_object(Tag object);

// Deferred delete: the object is deleted after the updates of the next run, if still alive.
void UPDATE_log_object_to_delete(Tag object);
// Whether the object waits for a deferred delete.
bool UPDATE_is_object_logged_for_delete(Tag object);
// The same for an entity, as the record manager names it.
void UPDATE_log_entity_to_delete(Tag entity);
bool UPDATE_is_entity_logged_for_delete(Tag entity);
// Deletes the live ones among the objects now, in order.
void UPDATE_delete_objects_immediately(const std::vector<Tag>& objects);

// Runs the update cycle: passes of updates until nothing is logged, then the deferred deletes in
// the order logged; when the deletes log further updates, the passes resume. A call made during
// a run returns at once: the running cycle takes what is logged. When an update raises, the run
// ends with its update log emptied; objects logged for deletion stay logged.
void UPDATE_do_update();
// The same run without messages to the user; this host shows none, so it is UPDATE_do_update.
void UPDATE_do_update_no_message();
// The update passes alone: objects logged for deletion stay logged for a later run. A call made
// during a run returns at once.
void UPDATE_do_update_no_delete();

// The objects whose update ran in the latest run, in the order run.
const std::vector<Tag>& UPDATE_ask_updated_objects_for_test();
