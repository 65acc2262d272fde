"use strict";
// Shows the receiver's station, frequency and recording, kept up to date by
// the server's event stream (the status endpoint when events are refused).
(function () {
  var station = document.getElementById("station");
  var frequency = document.getElementById("frequency");
  var recordingLine = document.getElementById("recording-line");
  var recording = document.getElementById("recording");
  var state = document.getElementById("state");
  var player = document.getElementById("player");

  function show(status) {
    station.textContent = status.station || "\u00a0";
    frequency.textContent = status.frequency || "\u00a0";
    document.title = status.station ? status.station + " \u2014 Korvo radio" : "Korvo radio";
    if (status.recording) {
      recording.textContent = "Recording: " + status.recording;
      recordingLine.hidden = false;
    } else {
      recording.textContent = "";
      recordingLine.hidden = true;
    }
  }

  function poll() {
    fetch("/status.json", { cache: "no-store" })
      .then(function (r) { return r.json(); })
      .then(show)
      .catch(function () {});
  }

  if (window.EventSource) {
    var events = new EventSource("/events");
    events.addEventListener("status", function (e) {
      try { show(JSON.parse(e.data)); } catch (err) {}
    });
  } else {
    poll();
    setInterval(poll, 5000);
  }

  player.addEventListener("playing", function () { state.textContent = "Playing live"; });
  player.addEventListener("waiting", function () { state.textContent = "Buffering\u2026"; });
  player.addEventListener("pause", function () { state.textContent = "Paused"; });
  player.addEventListener("error", function () { state.textContent = "The stream cannot be played"; }, true);
})();
