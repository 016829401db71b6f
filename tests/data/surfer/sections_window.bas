Sub Main
Dim SurferApp As Object
Dim Plot1 As Object
On Error GoTo createnew
Set SurferApp = GetObject(, "Surfer.Application")
On Error GoTo 0
GoTo skipnew
createnew:
Set SurferApp = CreateObject("Surfer.Application")
skipnew:
Set Plot1 = SurferApp.Documents.Add
SurferApp.WindowState=srfWindowStateMaximized
SurferApp.Visible = True
SurferApp.GridData(DataFile:="/data/surfer/tmp.dat",OutGrid:="/data/surfer/tmp.grd",ShowReport:=false,xCol:=1,yCol:=2,zCol:=3,NumCols:=195,NumRows:=1900,Algorithm:=9,OutFmt:=1,DupMethod:=15,xDupTol:=0.01,yDupTol:=0.01)
Dim map As Object
Set map = Plot1.Shapes.AddContourMap(GridFileName:="/data/surfer/tmp.grd")
map.Visible = false
Map.Axes(1).Title ="X"
Map.Axes(3).Title ="Z"
Dim ContourMap As Object
Set ContourMap=map.OverLays.Item(1)
ContourMap.SmoothContours=4
ContourMap.FillContours=false
ContourMap.ShowColorScale=false
ContourMap.Levels.LoadFile("/data/surfer/tmp.lvl")
ContourMap.Levels.Item(1).Fill.ForeColor=RGB(255,0,0)
ContourMap.Levels.Item(1).Line.ForeColor=RGB(0,0,0)
ContourMap.Levels.Item(1).ShowLabel=false
ContourMap.Levels.Item(2).Fill.ForeColor=RGB(0,255,0)
ContourMap.Levels.Item(2).Line.ForeColor=RGB(48,32,16)
ContourMap.Levels.Item(2).Line.Style="invisible"
ContourMap.Levels.Item(2).ShowLabel=false
ContourMap.Levels.Item(3).Fill.ForeColor=RGB(0,0,255)
ContourMap.Levels.Item(3).Line.ForeColor=RGB(48,32,16)
ContourMap.Levels.Item(3).ShowLabel=false
ContourMap.BlankFill.ForeColor=srfColorwhite
ContourMap.BlankFill.Pattern="solid"
map.BackgroundFill.ForeColor=RGB(255,0,0)
map.BackgroundFill.Pattern="solid"
ContourMap.FillContours=true
ContourMap.ShowColorScale=true
ContourMap.Visible=true
SurferApp.ActiveWindow.Zoom(1)
ContourMap.ColorScale.FirstLabel=1
Set  Map1=Plot1.Shapes.AddBaseMap("/data/surfer/tmp.bln","Defaults=1,AreasToCurves=0")
Map1.Visible=false
Map1.Axes.Item(1).ShowLabels=false
Map1.Axes.Item(1).MajorTickLength=0
Map1.Axes.Item(2).ShowLabels=false
Map1.Axes.Item(2).MajorTickLength=0
Map1.Axes.Item(3).ShowLabels=false
Map1.Axes.Item(3).MajorTickLength=0
Map1.Axes.Item(4).ShowLabels=false
Map1.Axes.Item(4).MajorTickLength=0
Map.Axes.Item(2).ShowLabels=false
Map.Axes.Item(2).MajorTickLength=0
Map.Axes.Item(4).ShowLabels=false
Map.Axes.Item(4).MajorTickLength=0
Set BLNMap=Map1.OverLays.Item(1)
BLNMap.Fill.ForeColor=srfColorwhite
BLNMap.Fill.Pattern="solid"
SurferApp.GridData(DataFile:="/data/surfer/tmp1.dat",OutGrid:="/data/surfer/tmp.grd",ShowReport:=false,xCol:=1,yCol:=2,zCol:=3,NumCols:=195,NumRows:=1900,Algorithm:=9,OutFmt:=1,DupMethod:=15,xDupTol:=0.01,yDupTol:=0.01)
Dim map2 As Object
Set map2 = Plot1.Shapes.AddContourMap(GridFileName:="/data/surfer/tmp.grd")
map2.Visible = false
Map2.Axes(1).Title ="X"
Map2.Axes(3).Title ="Z"
Dim ContourMap2 As Object
Set ContourMap2=map2.OverLays.Item(1)
ContourMap2.SmoothContours=4
ContourMap2.FillContours=false
ContourMap2.ShowColorScale=false
ContourMap2.Levels.LoadFile("/data/surfer/tmp1.lvl")
ContourMap2.Levels.Item(1).Fill.ForeColor=RGB(255,255,255)
ContourMap2.Levels.Item(1).Line.ForeColor=RGB(3,2,1)
ContourMap2.Levels.Item(1).Line.Style="invisible"
ContourMap2.Levels.Item(1).ShowLabel=false
ContourMap2.Levels.Item(2).Fill.ForeColor=RGB(255,128,0)
ContourMap2.Levels.Item(2).Line.ForeColor=RGB(6,5,4)
ContourMap2.Levels.Item(2).Line.Style="invisible"
ContourMap2.Levels.Item(2).ShowLabel=false
ContourMap2.BlankFill.ForeColor=srfColorwhite
ContourMap2.BlankFill.Pattern="solid"
map2.BackgroundFill.ForeColor=RGB(255,255,255)
map2.BackgroundFill.Pattern="solid"
ContourMap2.FillContours=true
ContourMap2.ShowColorScale=true
ContourMap2.Visible=true
SurferApp.ActiveWindow.Zoom(1)
ContourMap2.ColorScale.FirstLabel=1
Set  Map3=Plot1.Shapes.AddBaseMap("/data/surfer/tmp.bln","Defaults=1,AreasToCurves=0")
Map3.Visible=false
Map3.Axes.Item(1).ShowLabels=false
Map3.Axes.Item(1).MajorTickLength=0
Map3.Axes.Item(2).ShowLabels=false
Map3.Axes.Item(2).MajorTickLength=0
Map3.Axes.Item(3).ShowLabels=false
Map3.Axes.Item(3).MajorTickLength=0
Map3.Axes.Item(4).ShowLabels=false
Map3.Axes.Item(4).MajorTickLength=0
Map2.Axes.Item(2).ShowLabels=false
Map2.Axes.Item(2).MajorTickLength=0
Map2.Axes.Item(4).ShowLabels=false
Map2.Axes.Item(4).MajorTickLength=0
Set BLNMap1=Map3.OverLays.Item(1)
BLNMap1.Fill.ForeColor=srfColorwhite
BLNMap1.Fill.Pattern="solid"
Map3.Top=Map3.Top-1.5*Map.Height
Map2.Top=Map2.Top-1.5*Map.Height
ContourMap2.ColorScale.Top=Map2.Top
ContourMap2.ColorScale.Width=ContourMap2.ColorScale.Width/4
ContourMap2.ColorScale.height=ContourMap2.ColorScale.height/4
ContourMap.ColorScale.Top=Map.Top
ContourMap.ColorScale.Width=ContourMap.ColorScale.Width/4
ContourMap.ColorScale.height=ContourMap.ColorScale.height/4
map.Visible=true
Map1.Visible=true
map2.Visible=true
Map3.Visible=true
End Sub
