#pragma once
// Where the sessions reach instance synchronisation and the room logic. The sessions call these at
// the places they belong; their bodies come with the synchronisation of entities between peers, and
// until then each does nothing.
#include <string>

#include "engine/entity.h"

namespace engine {
class World;
}

namespace net {

struct VornState;

// The step: sends the variable groups that are due.
void vorn_syncInstances(engine::World& w, VornState& s);
// An INSTANCE_VARGROUP, read from just behind its id; `description` collects the log's description.
void vorn_recieveVarGroup(engine::World& w, VornState& s, std::string& description);

// The room events of the engine entity; a client without traversal also runs the room start when
// its connection is accepted.
void vorn_roomstart(engine::World& w, VornState& s);
void vorn_roomend(engine::World& w, VornState& s);

// The messages of the room logic, each read from just behind its id.
void vorn_serverHandleInstanceRemoved(engine::World& w, VornState& s);  // CLIENT_INSTANCEREMOVED
void vorn_serverHandleRoomChange(engine::World& w, VornState& s);       // CLIENT_ROOMCHANGE
void vorn_clientHandleInstanceRemoved(engine::World& w, VornState& s);  // SERVER_INSTANCEREMOVED

// A departing player's entities, one at a time: every client is told to remove it, the engine lets go
// of its registration and the server of its backup.
void vorn_serverBroadcastUnsync(engine::World& w, VornState& s, const std::string& instancehash);
void vorn_cleanUpInstance(engine::World& w, VornState& s, engine::Entity& e);
void vorn_serverRemoveBackup(engine::World& w, VornState& s, const std::string& instancehash);

}  // namespace net
