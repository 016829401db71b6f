<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>MainMenu</name>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open, import, save and print data and projects; the interface language; leaving the program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create synthetic survey</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a synthetic survey: stations along lines without observations, to compute the field of a model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a gravity/magnetic data file (.gm, .xyz) or a project (.gmp, .zgmp).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import data from text/excel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import observed data from a text table or a spreadsheet, choosing its columns.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add the lines of another data file or project to the open project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the project with its lines, models and settings (.gmp, or .zgmp compressed).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview and print the data graph and the model section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the data file read last in a text editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The files opened last.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Русский</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Russian interface texts from the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English interface texts from the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the program; a changed project is offered for saving first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mesh, the inversion, the model section, topography, boreholes, model files and exports, soundings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mesh constructor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build the cell mesh of the active line: node spacing in X and Z, depth and borders.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes about the project, kept in the project file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line&apos;s observation settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inclination, declination, incident field, profile azimuth, gravity level and the other settings of the active line&apos;s observations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set survey lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lay out the survey lines on a plan of the stations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inversion style, stop criteria, parameter limits and other settings of the program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the observed data in a table.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Further tools: downward continuation, 3D fence diagram, map of the lines, geological editor, element toolbox.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downward continuation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue the observed field downwards into the model section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downward continuation, standard variant.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downward continuation, normed variant.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3D fence diagram</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The models of all lines as a 3D fence diagram.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Graphics map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plan map of all survey lines with their profile graphs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Geological editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw geological boundaries over a section picture; they serve as a priori boundaries.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Elements toolbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Annotations on the section: polygons, lines and texts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options of the mesh inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set boundaries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw a priori boundaries on the section with the mouse; the inversion does not smooth across them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View iterations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The models of the last inversion, iteration by iteration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display process</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw the inversion progress plot during the smoothing-factor search and the iterations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smoothness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reference model, norm and filter of the smoothness term of the inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focused filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model that weights the focusing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focusing weighted by the inverted model itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focusing weighted by the model of the other method.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focusing weighted by a model loaded from a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Median</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smoothness relative to a model of the median cell value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;0&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smoothness relative to a zero model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smoothness relative to the start model of the inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smoothness relative to the model of the previous iteration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norm of the smoothness term.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L0 norm: compact bodies with sharp edges.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L1 norm: blocky models.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L2 norm: smooth models.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diagonal filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The smoothness term also ties each cell to its diagonal neighbours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Robust</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Robust smoothness term: large jumps between cells cost less.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Depth weighting of the sensitivities: the larger the factor, the deeper the model bodies.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Native</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No depth weighting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>x 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weak depth weighting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>x 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moderate depth weighting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>x 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strong depth weighting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>x 8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strongest depth weighting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PseudoLog norm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pseudo-logarithmic parameters: the model stays within the limits of its cells.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cross-gradient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Joint inversion coupled to the other potential field&apos;s model or to seismic data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pushing factor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weight of the coupling term.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off-layers num</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of top mesh rows left out of the coupling.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MinMax range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value range of the partner model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CC criteria</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couple the models by their correlation instead of their cross-gradients.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert both potential fields jointly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seismic data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couple the model to the seismic refraction data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BG image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couple the model to the background picture of the section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lim based inv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit-based inversion: the cell limits bound the parameters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With derivatives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit the field derivatives as well, as extra data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layered term</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra layered term: favours horizontally layered models.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How the model section is shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Block-section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model as blocks, one colour per cell.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth-section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model smoothly interpolated between cells.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contour-section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model as contours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Infinite borders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The outer cells reach to infinity; sets their horizontal distance.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X:Z=1:1 scale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Equal scales along X and Z on the model section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Synchronized zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom and scroll the data graph and the model section together.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extend bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The bottom row of cells reaches down to infinity.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show modeler tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The tool window of the mesh editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set 1D model </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A start model from layers, with constraints.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Topography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The relief of the active line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Topo coefficient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How far down the mesh follows the relief.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import topography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import the relief of the line from a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove topography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flatten the relief; it can be restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore topography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore the removed relief.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit topography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the relief in a table.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Denoise topography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove noise from the relief.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth topography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth the relief.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set by mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw the relief on the section with the mouse.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import 3D topography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import a relief grid; every line takes its relief from it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bing topography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Elevations of the stations from the online map service.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Splined intermediate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spline interpolation of the relief between stations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Absolute coordinates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Depths shown as absolute elevations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extended nodes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The relief continues beyond the first and the last station.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boreholes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boreholes with logging curves and lithological columns.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create/Edit borehole data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create or edit boreholes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load borehole data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load boreholes from a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove borehole data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the boreholes from the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set column&apos;s width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width of the borehole columns on the sections.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import/Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model and data files, background pictures and exports.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import model/data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import a model or a data section to show beside the model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove model/data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the imported models and data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model parts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cell selections and 1D logs of the model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load a cell selection from a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the cell selection to a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load 1D log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load a 1D log into the model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract 1D log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract a vertical 1D log of the model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save MOD1D/2D file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the model as a MOD1D/MOD2D text file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load MOD1D/2D file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load a model from a MOD1D/MOD2D text file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The background picture of the model section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load background image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load a picture, a SEG-Y file or a section file as the background of the section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove background image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the background picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show background image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the background picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change sizes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the position and the size of the background picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create shaded map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A shaded-relief picture of the model as the background.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to a spreadsheet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model as a spreadsheet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export model to DXF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model as a DXF drawing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export model to geosoft</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model as a Geosoft table.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export model to SEG-Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model as SEG-Y traces.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw model in Surfer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw the model section in Surfer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More model tools and display settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model smooth/raster</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth the model cells or merge them into a coarser raster.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gravity&amp;&amp;Magnetic sections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The gravity and the magnetic section of the line side by side.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth contours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contours from smoothed node values; the caption shows the number of passes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitmap output settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size and resolution of exported pictures.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gradients multiplier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Factor applied to the gradient components on the data graph.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model histogram</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Histogram of the model values against the colour scale.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set user isolines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Isoline levels of the contour section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seismic refraction first arrivals of the line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load SRT data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load seismic refraction first arrivals.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show SRT plot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The travel-time plot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert SRT data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include the seismic data in the joint inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set weight of SRT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weight of the seismic data in the joint inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TDEM data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time-domain electromagnetic soundings of the line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load TDEM data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load time-domain electromagnetic soundings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show TDEM data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The TDEM sounding plot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert TDEM data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include the TDEM soundings in the joint inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set weight of TDEM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weight of the TDEM soundings in the joint inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VES data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vertical electrical soundings of the line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load VES data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load vertical electrical soundings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert VES data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include the VES soundings in the joint inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set weight of VES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weight of the VES soundings in the joint inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show VES plot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The VES sounding plot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MT data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Magnetotelluric soundings of the line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load MT data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load magnetotelluric soundings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert MT data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include the MT soundings in the joint inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set weight of MT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weight of the MT soundings in the joint inversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show MT plot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The MT sounding plot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modeling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Polygonal modelling.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set model size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size of the polygon model&apos;s box.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set default size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model box of the mesh.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the background picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get values from mesh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each polygon takes the mean value of the mesh cells under it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set values to mesh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the polygons&apos; values into the mesh cells.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove all polygons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove every polygon of the model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy poygons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the polygons to the clipboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste polygons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste polygons from the clipboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save polygons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the polygons to a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load polygons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load polygons from a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to CAD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The polygons as a CAD drawing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display ColorScale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the colour scale beside the polygon model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colors from ColorScale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill the polygons with the colour of their value on the colour scale.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto recalc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recalculate the field after every polygon edit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arbitrary layered modelling.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model constructor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build the layered model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save to mesh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the layered model into the mesh.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load from mesh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layers from the mesh model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert boundaries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert the boundaries of the layers as well as their values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw labels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values of the layers on the section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layers drawn transparent over the section.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the layer boundaries with the mouse.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save layers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the layers to a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load layers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load layers from a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up to five models of the line kept for comparison.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model buffer 1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model buffer 2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model buffer 3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model buffer 4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model 5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model buffer 5.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The buffered models side by side.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corrections of the observed data of the active method.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line operations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The operations below act on the active line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bouguer&amp;&amp;Free Air</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bouguer and free-air reduction of the line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract incident field </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract the incident field from the line&apos;s magnetic data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract median value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract the median of the line&apos;s data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract user(med) value </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract a value you enter from the line&apos;s data; the median is offered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract median in window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract the median in a moving window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract fields from height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract the field continued from a height.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduce to pole</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduce the line&apos;s magnetic data to the pole.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth the line&apos;s data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Return to original data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The line&apos;s data as read from the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calculated-&gt;Observed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calculated values of the line become its observed values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Areal operations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The operations below act on all lines.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bouguer and free-air reduction of all lines.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract the incident field from the magnetic data of all lines.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract the median of all lines&apos; data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtract a value you enter from all lines&apos; data; the median is offered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth the data of all lines.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data of all lines as read from the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calculated values of all lines become their observed values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Equialent layer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Equivalent-layer continuation and reduction.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The manual, the server, updates, news and messages to the authors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the manual.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server of news and updates.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take news and updates from this server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare this program with the latest version on the server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ERROR!!! Set default values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all settings and rerun software as it was first time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bing maps api_key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If bing maps doesn&apos;t appear, use your own bing api key here to get maps from server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show news</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The authors&apos; news at start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send message to us</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send a message to the authors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Good point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probability inversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compact probability inversion </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downwarding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gravity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Magnetic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-nodes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z-nodes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Par inversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z nodes inversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X nodes inversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZX nodes inversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PZ inversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PZX inversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open data file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save data file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mesh mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Polygonal forward modeling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arbitrary layered mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gravity mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Magnetic mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run inversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Euler deconvolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast transformation or settings [right click for options]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UnDo Left click
ReDo Right click</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Active survey line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Surface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Borehole</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kestrane::Startup</name>
    <message>
        <source>Kestrane could not start: %1</source>
        <translation>Kestrane не удалось запустить: %1</translation>
    </message>
</context>
<context>
    <name>kestrane::TMainForm</name>
    <message>
        <source>velocity block-section</source>
        <translation>скоростной блок-разрез</translation>
    </message>
    <message>
        <source>Use right click on mainmenu for hints</source>
        <translation>Правый щелчок по пункту главного меню показывает подсказку</translation>
    </message>
    <message>
        <source>Save changes to project?</source>
        <translation>Сохранить изменения в проекте?</translation>
    </message>
    <message>
        <source>The settings could not be written: %1</source>
        <translation>Не удалось записать настройки: %1</translation>
    </message>
    <message>
        <source>Reset all settings to their defaults? The program will close and start with the default settings next time.</source>
        <translation>Сбросить все настройки? Программа закроется и при следующем запуске начнёт работу с настройками по умолчанию.</translation>
    </message>
    <message>
        <source>Reload software</source>
        <translation>Перезапустите программу</translation>
    </message>
</context>
<context>
    <name>kestrane::Thlpfrm</name>
    <message>
        <source>Help info</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
