#pragma once
// The session work that the engine entity's step, network dispatch and room events drive, in the order
// vorn.cpp calls them. These are the seams for the server and client sessions, signed packets, instance
// synchronisation and the room logic: each does nothing yet (and a check answers 0), so the engine
// entity runs, logs and dispatches before any session exists.
namespace engine {
class World;
}

namespace net {

struct VornState;

// The step.
void vorn_serverCheckConnections(engine::World& w, VornState& s);  // pings and client timeouts
void vorn_syncInstances(engine::World& w, VornState& s);           // sends the variable groups that are due
void vorn_clientConnect(engine::World& w, VornState& s);           // traversal off: one connection request
// Pings and the server timeout: 1 when connected and the server is not lost.
int vorn_clientCheckConnection(engine::World& w, VornState& s);
void vorn_clientStop(engine::World& w, VornState& s);
void vorn_sendSignedPackets(engine::World& w, VornState& s);  // resends what is not acknowledged yet

// The network dispatch; each reads the current event in `s.event`.
void vorn_serverSyncPlayersSKARN(engine::World& w, VornState& s);
void vorn_serverConnectNetworking(engine::World& w, VornState& s);
void vorn_serverCheckConnectionsNetworking(engine::World& w, VornState& s);
void vorn_serverNetworking(engine::World& w, VornState& s);  // reads from the current position
void vorn_clientConnectNetworking(engine::World& w, VornState& s);
void vorn_clientCheckConnectionNetworking(engine::World& w, VornState& s);
void vorn_clientNetworking(engine::World& w, VornState& s);  // reads from the current position
void vorn_recieveSignedPackets(engine::World& w, VornState& s);

// The room events of the engine entity.
void vorn_roomstart(engine::World& w, VornState& s);
void vorn_roomend(engine::World& w, VornState& s);

}  // namespace net
