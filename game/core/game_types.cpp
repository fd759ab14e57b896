// The game's component types register themselves where they are defined; this file keeps the
// library non-empty while the game's subsystems are being written.
namespace game {}
